#include "ui/dictionary/ExamplePill.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QFont pillFont() {
    return TextStyles::systemFont(ExamplePill::kTextPixels, QFont::Normal, FontDesign::monospaced);
}

// The room, the gaps and the arrow grow with the desktop's font as the words do.
int paddingX() {
    return TextStyles::scaled(ExamplePill::kPaddingX);
}

int paddingY() {
    return TextStyles::scaled(ExamplePill::kPaddingY);
}

int spacing() {
    return TextStyles::scaled(ExamplePill::kSpacing);
}

int arrowPixels() {
    return TextStyles::scaled(ExamplePill::kArrowPixels);
}

}  // namespace

ExamplePill::ExamplePill(const QString& from, const QString& to, QWidget* parent)
    : QWidget(parent), m_from(from), m_to(to) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("%1 → %2").arg(from, to));
}

QSize ExamplePill::sizeHint() const {
    const QFontMetrics metrics(pillFont());
    const int width = metrics.horizontalAdvance(m_from) + spacing() + arrowPixels() + spacing() +
                      metrics.horizontalAdvance(m_to) + 2 * paddingX();
    return {width, metrics.height() + 2 * paddingY()};
}

void ExamplePill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, QVColors::withAlpha(QVColors::accent(colours),
                                                  Appearance::isDark(colours) ? kDarkFillOpacity : kFillOpacity));

    const QFontMetrics metrics(pillFont());
    painter.setFont(pillFont());
    int x = paddingX();
    const QRect line(0, paddingY(), width(), metrics.height());
    painter.setPen(QVColors::tone(QVColors::Tone::secondary, colours));
    painter.drawText(QRect(x, line.top(), metrics.horizontalAdvance(m_from), line.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_from);
    x += metrics.horizontalAdvance(m_from) + spacing();
    Symbol::paint(painter, QStringLiteral("arrow.right"),
                  QRect(x, line.center().y() - arrowPixels() / 2, arrowPixels(), arrowPixels()),
                  QVColors::tone(QVColors::Tone::tertiary, colours));
    x += arrowPixels() + spacing();
    painter.setPen(QVColors::tone(QVColors::Tone::primary, colours));
    painter.drawText(QRect(x, line.top(), metrics.horizontalAdvance(m_to), line.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_to);
}
