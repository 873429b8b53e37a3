#pragma once

#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QColor>
#include <QLabel>

#include <optional>

// A label in one of the text styles and tones (or a fixed colour, such as a state's hue). The colour is
// worked out again whenever the palette changes, so secondary text stays secondary in either
// appearance.
class TextLabel : public QLabel {
    Q_OBJECT

public:
    explicit TextLabel(const QString& text, TextStyle style = TextStyle::body,
                       QVColors::Tone tone = QVColors::Tone::primary, QWidget* parent = nullptr);

    void setTextStyle(TextStyle style);
    // For sizes no style has.
    void setSystemFont(int pixels, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard);

    void setTone(QVColors::Tone tone);
    void setColour(const QColor& colour);
    QColor textColour() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColour();

    QVColors::Tone m_tone;
    std::optional<QColor> m_colour;
    bool m_applying = false;
};
