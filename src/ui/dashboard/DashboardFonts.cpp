#include "ui/dashboard/DashboardFonts.h"

#include "ui/common/TextLabel.h"

namespace DashboardFonts {

TextLabel* valueLabel(QWidget* parent) {
    auto* label = new TextLabel(QStringLiteral("0"), TextStyle::body, QVColors::Tone::primary, parent);
    label->setSystemFont(28, QFont::Bold);
    return label;
}

TextLabel* cardLabel(const QString& text, QWidget* parent) {
    auto* label = new TextLabel(text, TextStyle::body, QVColors::Tone::secondary, parent);
    label->setSystemFont(13, QFont::Medium);
    label->setWordWrap(true);
    label->setMaximumHeight(2 * label->fontMetrics().lineSpacing() + 2);
    return label;
}

TextLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new TextLabel(text, TextStyle::body, QVColors::Tone::secondary, parent);
    label->setSystemFont(11, QFont::Medium);
    return label;
}

}  // namespace DashboardFonts
