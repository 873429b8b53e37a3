#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class SymbolView;
class TextLabel;

// A row of a symbol and a text, 11 pixels each, in one colour: a card's warning or failure, or the
// page's first-load notice.
class NoticeRow : public QWidget {
    Q_OBJECT

public:
    NoticeRow(const QString& symbol, const QString& text, QWidget* parent = nullptr);

    void setNotice(const QString& symbol, const QString& text);
    void setColour(const QColor& colour);

    QString text() const;
    QColor colour() const;
    SymbolView* symbol() const { return m_symbol; }
    TextLabel* label() const { return m_label; }

private:
    SymbolView* m_symbol;
    TextLabel* m_label;
};
