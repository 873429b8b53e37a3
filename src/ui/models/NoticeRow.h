#pragma once

#include "ui/common/QVColors.h"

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
    void setText(const QString& text);
    // A fixed hue, worked out again by the owner when the appearance changes; or a tone of the palette,
    // which follows it by itself.
    void setColour(const QColor& colour);
    void setTone(QVColors::Tone tone);

    QString text() const;
    QColor colour() const;

private:
    SymbolView* m_symbol;
    TextLabel* m_label;
};
