#pragma once

#include <QAbstractButton>

class QHBoxLayout;
class SymbolView;
class TextLabel;

// One choice of the polish engine: a radio mark, the engine's name with a line about it or, while the
// engine cannot run here, the warning note that says why, and its status at the trailing end. The whole
// row is the button; a disabled row greys its mark, name and description and ignores clicks, while the
// note and the status, which say why, stay readable.
class PolishEngineRow : public QAbstractButton {
    Q_OBJECT

public:
    PolishEngineRow(const QString& title, const QString& description, QWidget* parent = nullptr);

    // The radio mark: filled for the chosen engine.
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    QString radioSymbol() const;

    // The orange note under the name, in place of the description: a line about what an engine offers
    // reads as a promise beside the note that it cannot run. None when empty.
    void setNote(const QString& note);
    // Whether the description shows while there is no note: a row that can never be chosen on this
    // system needs only its name and its status.
    void setDescribed(bool described);
    QString note() const;
    QString description() const;

    // The status shown at the trailing end; the row takes it over.
    void setTrailing(QWidget* status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_chosen = false;
    SymbolView* m_radio;
    TextLabel* m_description;
    TextLabel* m_note;
    bool m_described = true;
    QHBoxLayout* m_row;
    QWidget* m_trailing = nullptr;
};
