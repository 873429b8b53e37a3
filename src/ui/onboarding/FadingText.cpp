#include "ui/onboarding/FadingText.h"

#include "ui/common/AnimatedValue.h"
#include "ui/common/BalancedLines.h"
#include "ui/common/DesktopMotion.h"
#include "ui/common/QVColors.h"
#include "ui/onboarding/Motion.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
}  // namespace

FadingText::FadingText(Clock& clock, bool animates, QWidget* parent)
    : QWidget(parent), m_fade(new AnimatedValue(clock, 1.0, this)), m_animates(animates) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_fade, &AnimatedValue::valueChanged, this, [this] {
        if (!m_fade->isMoving()) {
            updateGeometry();  // the room of the text that stays
        }
        update();
    });
}

void FadingText::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_previous = m_text;
    m_text = text;
    setAccessibleName(text);
    DesktopMotion::move(*m_fade, 1.0, Motion::fade(), m_animates && !m_previous.isEmpty(), this, 0.0);
    updateGeometry();
    update();
}

double FadingText::crossFade() const {
    return m_fade->value();
}

bool FadingText::isFading() const {
    return m_fade->isMoving();
}

int FadingText::textHeight(const QString& text, int width) const {
    return fontMetrics().boundingRect(QRect(0, 0, std::max(width, 1), 10000), kFlags, text).height();
}

int FadingText::heightForWidth(int width) const {
    // A layout offers the width of its column; a fixed width narrower than that is where the lines wrap.
    const int wraps = std::min(width, maximumWidth());
    // The room of the taller of the two while they cross, so neither is cut.
    const int shown = textHeight(m_text, wraps);
    return m_fade->isMoving() ? std::max(shown, textHeight(m_previous, wraps)) : shown;
}

QSize FadingText::sizeHint() const {
    const int width = std::max(this->width(), 1);
    return {width, heightForWidth(width)};
}

QRect FadingText::linesRect(const QString& text) const {
    const QString fontKey = font().key();
    const auto known = std::find_if(m_measured.begin(), m_measured.end(), [&](const Measured& measured) {
        return measured.width == width() && measured.text == text && measured.font == fontKey;
    });
    int lines = 0;
    if (known != m_measured.end()) {
        lines = known->lines;
    } else {
        // Lines of even length, not a full line and a word left alone on the next.
        lines = BalancedLines::width(font(), text, width());
        m_measured[m_nextMeasured] = {text, width(), fontKey, lines};
        m_nextMeasured = (m_nextMeasured + 1) % m_measured.size();
    }
    return {(width() - lines) / 2, 0, lines, height()};
}

void FadingText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QVColors::tone(QVColors::Tone::secondary, palette()));
    const double fade = std::clamp(m_fade->value(), 0.0, 1.0);
    if (fade < 1.0) {
        painter.setOpacity(1.0 - fade);
        painter.drawText(linesRect(m_previous), kFlags, m_previous);
    }
    painter.setOpacity(fade);
    painter.drawText(linesRect(m_text), kFlags, m_text);
}

void FadingText::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_fade->isMoving()) {
        m_fade->finish();
        updateGeometry();
    }
}
