#pragma once

#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QColor>
#include <QLabel>

#include <optional>

// A label in one of the text styles and tones (or a fixed colour, such as a state's hue). The colour is
// worked out again whenever the palette changes, so secondary text stays secondary in either
// appearance.
//
// A label of one line may elide its text when it is given less room than the text needs: the text
// stays whole (text(), the accessible name) and the whole of it shows as a tooltip while it is cut.
class TextLabel : public QLabel {
    Q_OBJECT

public:
    explicit TextLabel(const QString& text, TextStyle style = TextStyle::body,
                       QVColors::Tone tone = QVColors::Tone::primary, QWidget* parent = nullptr);

    void setTextStyle(TextStyle style);
    // `style`'s size with another weight or design.
    void setTextStyle(TextStyle style, QFont::Weight weight, FontDesign design = FontDesign::standard);
    // For sizes no style has, in design pixels (scaled like the styles).
    void setSystemFont(int pixels, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard);

    void setTone(QVColors::Tone tone);
    void setColour(const QColor& colour);
    QColor textColour() const;
    // Keeps the tone or colour while the label is disabled, for an explanation that must stay readable in a
    // row that is greyed out; by default a disabled label takes the palette's disabled text colour.
    void setReadableWhenDisabled(bool readable);

    // Qt::ElideNone (the default) shows the text as QLabel does; any other mode cuts it to the
    // label's width, with an ellipsis, each time it is painted.
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return m_elideMode; }
    // The text as drawn at the label's current width.
    QString displayedText() const;
    bool isElided() const;

    // A wrapped text that needs more than one line breaks into lines of even length, centred, not into a
    // full line and a word left alone on the next. Balanced again at each resize and each new text.
    void setBalancedWrap(bool balanced);
    // The label's text, its lines balanced again where they are balanced.
    void setText(const QString& text);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColour();
    void balanceLines();
    QRect textRect() const;

    QVColors::Tone m_tone;
    std::optional<QColor> m_colour;
    bool m_applying = false;
    bool m_readableWhenDisabled = false;
    Qt::TextElideMode m_elideMode = Qt::ElideNone;
    bool m_balanced = false;
};
