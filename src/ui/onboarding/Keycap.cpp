#include "ui/onboarding/Keycap.h"

#include "ui/common/AnimatedValue.h"
#include "ui/common/MotionCurves.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {
constexpr double kKeycapRadius = 16;
constexpr double kSheen = 0.1;
constexpr double kKeycapEdgeOpacity = 0.3;
constexpr double kKeycapShadowOpacity = 0.25;
constexpr int kFnSymbol = 26;
constexpr int kFnSpacing = 8;
constexpr int kCustomSymbol = 44;
// A combination (one the desktop bound, or two keys) reads as one wide key, in letters of a title's size.
constexpr int kLinePixels = 24;
// A wide key keeps as much room at its ends as its corners are round, and a little more.
constexpr int kInset = 20;
// Between the side's small word and the key's word under it.
constexpr int kLegendGap = 2;

QFont keyFont(int pixels) {
    QFont font = TextStyles::systemFont(pixels, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont sideFont() {
    return TextStyles::systemFont(Keycap::kSidePixels, QFont::DemiBold);
}

// The side and the key word of a single key's name ("Right Control"); nothing for other names.
std::optional<Keycap::Legend> sideAndKey(HotkeyOption option) {
    if (!HotkeyOptions::key(option)) {
        return std::nullopt;
    }
    const QStringList words = HotkeyOptions::displayName(option).split(QLatin1Char(' '));
    if (words.size() != 2) {
        return std::nullopt;
    }
    return Keycap::Legend{words.at(0), words.at(1)};
}

// Words for more than one key ("Right Alt + Right Shift"), on one line.
bool isCombination(const Keycap::Legend& words) {
    return words.side.isEmpty() && words.key.contains(QLatin1Char('+'));
}

// Every single key the same width (and the custom shortcut's, Fn's and none's), so that choosing another
// does not make the key jump: as wide as the widest key word needs.
int singleKeyWidth() {
    const QFontMetrics metrics(keyFont(Keycap::kKeyPixels));
    int widest = 0;
    for (const HotkeyOption option : HotkeyOptions::allCases()) {
        if (const auto legend = sideAndKey(option)) {
            widest = std::max(widest, metrics.horizontalAdvance(legend->key));
        }
    }
    return std::max(TextStyles::scaled(Keycap::kSide), widest + 2 * TextStyles::scaled(kInset));
}

}  // namespace

Keycap::Keycap(Clock& clock, bool animates, QWidget* parent)
    : QWidget(parent), m_fade(new AnimatedValue(clock, 1.0, this)), m_animates(animates) {
    setAccessibleName(HotkeyOptions::displayName(m_option));
    fitSize();
    connect(m_fade, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

void Keycap::setOption(HotkeyOption option) {
    if (option == m_option) {
        return;
    }
    m_previous = m_option;
    m_option = option;
    setAccessibleName(m_boundText.isEmpty() ? HotkeyOptions::displayName(option) : m_boundText);
    if (m_animates && isVisible()) {
        m_fade->set(0.0);
        m_fade->animate(1.0, AnimatedValue::Timing{kCrossFadeSeconds, MotionCurves::easeInOut()});
    } else {
        m_fade->set(1.0);
    }
    fitSize();
    update();
}

void Keycap::setBoundText(const QString& text) {
    if (text == m_boundText) {
        return;
    }
    m_boundText = text;
    setAccessibleName(text.isEmpty() ? HotkeyOptions::displayName(m_option) : text);
    fitSize();
    update();
}

void Keycap::fitSize() {
    setFixedSize(sizeHint());
}

QSize Keycap::sizeHint() const {
    const int side = TextStyles::scaled(kSide);
    const auto lineWidth = [side](const QString& text) {
        return std::max(side, QFontMetrics(keyFont(kLinePixels)).horizontalAdvance(text) + 2 * TextStyles::scaled(kInset));
    };
    if (!m_boundText.isEmpty()) {
        return {lineWidth(m_boundText), side};
    }
    const Legend words = legend(m_option);
    return {isCombination(words) ? lineWidth(words.key) : singleKeyWidth(), side};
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

Keycap::Legend Keycap::legend(HotkeyOption option) {
    if (const auto words = sideAndKey(option)) {
        return *words;
    }
    switch (option) {
    case HotkeyOption::none:
        return {{}, QStringLiteral("--")};
    case HotkeyOption::fn:
        return {{}, QStringLiteral("Fn")};
    case HotkeyOption::custom:
        return {};
    default:
        return {{}, HotkeyOptions::displayName(option)};
    }
}

void Keycap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF key = QRectF(rect()).adjusted(1, 0.5, -1, -3);
    // The key casts a short shadow below it; the letters cast none.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QVColors::withAlpha(Qt::black, kKeycapShadowOpacity));
    painter.drawRoundedRect(key.translated(0, 2), kKeycapRadius, kKeycapRadius);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(key, kKeycapRadius, kKeycapRadius);
    QLinearGradient sheen(key.topLeft(), key.bottomLeft());
    sheen.setColorAt(0, QVColors::withAlpha(Qt::white, kSheen));
    sheen.setColorAt(1, QVColors::withAlpha(Qt::white, 0));
    painter.setBrush(sheen);
    painter.drawRoundedRect(key, kKeycapRadius, kKeycapRadius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QVColors::withAlpha(QVColors::tone(QVColors::Tone::secondary, palette()), kKeycapEdgeOpacity), 1));
    painter.drawRoundedRect(key.adjusted(0.5, 0.5, -0.5, -0.5), kKeycapRadius, kKeycapRadius);

    if (!m_boundText.isEmpty()) {
        painter.setFont(keyFont(kLinePixels));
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
        const double symbol = TextStyles::scaled(kCustomSymbol);
        const QRectF box(key.center().x() - symbol / 2, key.center().y() - symbol / 2, symbol, symbol);
        // A keyboard, not the Command key's glyph: Linux keyboards have no such key.
        Symbol::paint(painter, QStringLiteral("keyboard"), box, ink);
        return;
    }
    const Legend words = legend(option);
    const QFont font = keyFont(isCombination(words) ? kLinePixels : kKeyPixels);
    const QFontMetrics metrics(font);
    if (!words.side.isEmpty()) {
        const QFontMetrics sideMetrics(sideFont());
        const double block = sideMetrics.height() + kLegendGap + metrics.height();
        const double top = key.center().y() - block / 2;
        painter.setFont(sideFont());
        painter.setPen(QVColors::tone(QVColors::Tone::secondary, palette()));
        painter.drawText(QRectF(key.left(), top, key.width(), sideMetrics.height()), Qt::AlignCenter, words.side);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(key.left(), top + sideMetrics.height() + kLegendGap, key.width(), metrics.height()),
                         Qt::AlignCenter, words.key);
        return;
    }
    painter.setFont(font);
    painter.setPen(ink);
    if (option != HotkeyOption::fn) {
        painter.drawText(key, Qt::AlignCenter, words.key);
        return;
    }
    const int textWidth = metrics.horizontalAdvance(words.key);
    const double symbol = TextStyles::scaled(kFnSymbol);
    const double spacing = TextStyles::scaled(kFnSpacing);
    const double left = key.center().x() - (textWidth + spacing + symbol) / 2.0;
    painter.drawText(QRectF(left, key.top(), textWidth, key.height()), Qt::AlignCenter, words.key);
    Symbol::paint(painter, QStringLiteral("globe"),
                  QRectF(left + textWidth + spacing, key.center().y() - symbol / 2.0, symbol, symbol), ink);
}
