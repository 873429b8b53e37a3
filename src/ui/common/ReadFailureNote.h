#pragma once

#include <QWidget>

class SymbolView;
class TextLabel;

// "Could not read …": what a view shows, beside what it showed before, while its data could not be
// read. A view keeps the last data it read rather than show an empty one it is not sure of, so this note
// is how the user learns that what they see may be out of date. An orange warning sign and the text
// in the secondary tone, one line, centred.
class ReadFailureNote : public QWidget {
    Q_OBJECT

public:
    explicit ReadFailureNote(const QString& text, QWidget* parent = nullptr);

    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    SymbolView* m_symbol;
    TextLabel* m_text;
};
