#include "ui/onboarding/Keycap.h"

#include "ui/common/AnimatedValue.h"
#include "ui/common/MotionCurves.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kInset = 10;  // the letters keep clear of the rounded edge
constexpr int kSmallestPixels = 14;
constexpr double kRadius = 16;
constexpr double kSheen = 0.1;
constexpr double kEdgeOpacity = 0.3;
constexpr double kShadowOpacity = 0.25;
constexpr int kFnSymbol = 26;
constexpr int kFnSpacing = 8;
constexpr int kCustomSymbol = 44;
// A combination the desktop bound reads as one wide key, in letters of a title's size.
constexpr int kBoundPixels = 24;
// A wide key keeps as much room at its ends as its corners are round, and a little more.
constexpr int kBoundInset = 24;

QFont capFont(int pixels) {
    QFont font = TextStyles::systemFont(pixels, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

Keycap::Keycap(Clock& clock, bool animates, QWidget* parent)
    : QWidget(parent), m_fade(new AnimatedValue(clock, 1.0, this)), m_animates(animates) {
    setFixedSize(kSide, kSide);
    setAccessibleName(HotkeyOptions::displayName(m_option));
    connect(m_fade, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

void Keycap::setOption(HotkeyOption option) {
    if (option == m_option) {
        return;
    }
    m_previous = m_option;
    m_option = option;
    setAccessibleName(HotkeyOptions::displayName(option));
    if (m_animates && isVisible()) {
        m_fade->set(0.0);
        m_fade->animate(1.0, AnimatedValue::Timing{kCrossFadeSeconds, MotionCurves::easeInOut()});
    } else {
        m_fade->set(1.0);
    }
    update();
}

void Keycap::setBoundText(const QString& text) {
    if (text == m_boundText) {
        return;
    }
    m_boundText = text;
    setAccessibleName(text.isEmpty() ? HotkeyOptions::displayName(m_option) : text);
    setFixedSize(sizeHint());
    update();
}

QSize Keycap::sizeHint() const {
    if (m_boundText.isEmpty()) {
        return {kSide, kSide};
    }
    const int words = QFontMetrics(capFont(kBoundPixels)).horizontalAdvance(m_boundText);
    return {std::max(kSide, words + 2 * kBoundInset), kSide};
}

double Keycap::crossFade() const {
    return m_fade->value();
}

bool Keycap::isFading() const {
    return m_fade->isMoving();
}

void Keycap::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_fade->set(1.0);
}

QString Keycap::capText(HotkeyOption option) {
    switch (option) {
    case HotkeyOption::none:
        return QStringLiteral("--");
    case HotkeyOption::rightOption:
    case HotkeyOption::leftOption:
        return QStringLiteral("Alt");
    case HotkeyOption::leftControl:
    case HotkeyOption::rightControl:
        return QStringLiteral("Ctrl");
    case HotkeyOption::fn:
        return QStringLiteral("Fn");
    case HotkeyOption::rightCommand:
        return QStringLiteral("Super");
    case HotkeyOption::rightShift:
        return QStringLiteral("⇧");
    case HotkeyOption::rightOptionRightShift:
        return QStringLiteral("Alt + ⇧");
    case HotkeyOption::custom:
        break;
    }
    return {};
}

int Keycap::fittedPixels(HotkeyOption option) {
    const QString text = capText(option);
    const int room = kSide - 2 * kInset - (option == HotkeyOption::fn ? kFnSymbol + kFnSpacing : 0);
    int pixels = kFontPixels;
    while (pixels > kSmallestPixels && QFontMetrics(capFont(pixels)).horizontalAdvance(text) > room) {
        --pixels;
    }
    return pixels;
}

void Keycap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF key = QRectF(rect()).adjusted(1, 0.5, -1, -3);
    // The key casts a short shadow below it; the letters cast none.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QVColors::withAlpha(Qt::black, kShadowOpacity));
    painter.drawRoundedRect(key.translated(0, 2), kRadius, kRadius);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(key, kRadius, kRadius);
    QLinearGradient sheen(key.topLeft(), key.bottomLeft());
    sheen.setColorAt(0, QVColors::withAlpha(Qt::white, kSheen));
    sheen.setColorAt(1, QVColors::withAlpha(Qt::white, 0));
    painter.setBrush(sheen);
    painter.drawRoundedRect(key, kRadius, kRadius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QVColors::withAlpha(QVColors::tone(QVColors::Tone::secondary, palette()), kEdgeOpacity), 1));
    painter.drawRoundedRect(key.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);

    if (!m_boundText.isEmpty()) {
        painter.setFont(capFont(kBoundPixels));
        painter.setPen(QVColors::tone(QVColors::Tone::primary, palette()));
        painter.drawText(key, Qt::AlignCenter, m_boundText);
        return;
    }
    const double fade = std::clamp(m_fade->value(), 0.0, 1.0);
    if (fade < 1.0) {
        paintContent(painter, key, m_previous, 1.0 - fade);
    }
    paintContent(painter, key, m_option, fade);
}

void Keycap::paintContent(QPainter& painter, const QRectF& key, HotkeyOption option, double opacity) const {
    if (opacity <= 0.0) {
        return;
    }
    painter.setOpacity(opacity);
    const QColor ink = QVColors::tone(QVColors::Tone::primary, palette());
    if (option == HotkeyOption::custom) {
        const QRectF box(key.center().x() - kCustomSymbol / 2.0, key.center().y() - kCustomSymbol / 2.0, kCustomSymbol,
                         kCustomSymbol);
        // A keyboard, not the Command key's glyph: Linux keyboards have no such key.
        Symbol::paint(painter, QStringLiteral("keyboard"), box, ink);
        return;
    }
    const QString text = capText(option);
    const QFont font = capFont(fittedPixels(option));
    painter.setFont(font);
    painter.setPen(ink);
    if (option != HotkeyOption::fn) {
        painter.drawText(key, Qt::AlignCenter, text);
        return;
    }
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const double left = key.center().x() - (textWidth + kFnSpacing + kFnSymbol) / 2.0;
    painter.drawText(QRectF(left, key.top(), textWidth, key.height()), Qt::AlignCenter, text);
    Symbol::paint(painter, QStringLiteral("globe"),
                  QRectF(left + textWidth + kFnSpacing, key.center().y() - kFnSymbol / 2.0, kFnSymbol, kFnSymbol), ink);
}
