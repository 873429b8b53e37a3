#include "ui/onboarding/DemoLoop.h"

#include "ui/common/FrameTicker.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kKeySide = 64;
constexpr double kPillWidth = 120;
constexpr double kPillHeight = 34;
constexpr double kFieldHeight = 44;
constexpr double kTop = 16;
constexpr double kKeyGap = 24;
constexpr double kFieldGap = 36;
constexpr double kSceneHeight = kTop + kKeySide + kFieldGap + kFieldHeight;
constexpr int kBars = 9;
constexpr double kBarWidth = 4;
constexpr double kBarGap = 3;
constexpr double kFieldInset = 24;
// Shadows, pressed keys and antialiased edges reach this far out of their shapes.
constexpr double kBleed = 4;
constexpr double kCaretOnShare = 0.6;
}  // namespace

DemoLoop::DemoLoop(Clock& clock, bool animate, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_animate(animate), m_time(animate ? 0.0 : kWordsDoneAt) {
    setAccessibleName(QStringLiteral("A key is held, the recording pill listens, and the words appear in a field"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void DemoLoop::setLoopTime(double seconds) {
    const bool wasHeld = keyHeld();
    const QString text = shownText();
    const bool caret = caretShown();
    m_time = std::fmod(std::max(seconds, 0.0), kLoopSeconds);
    // Only what changed is drawn again: most frames touch the pill's bars or nothing at all.
    const Scene now = scene();
    const auto redraw = [this](const QRectF& box) {
        update(box.adjusted(-kBleed, -kBleed, kBleed, kBleed).toAlignedRect());
    };
    if (keyHeld() != wasHeld) {
        redraw(now.key.united(now.pill));
    } else if (keyHeld()) {
        redraw(now.pill);
    }
    if (shownText() != text || caretShown() != caret) {
        redraw(now.field);
    }
}

bool DemoLoop::caretShown() const {
    return std::fmod(m_time, 1.0) < kCaretOnShare;
}

bool DemoLoop::isRunning() const {
    return FrameTicker::contains(m_clock, this);
}

DemoLoop::Scene DemoLoop::scene() const {
    // The key and pill above the field, the group in the middle of the widget.
    const double top = std::max(0.0, (height() - kSceneHeight) / 2.0);
    const double groupLeft = width() / 2.0 - (kKeySide + kKeyGap + kPillWidth) / 2.0;
    const QRectF key(groupLeft, top + kTop, kKeySide, kKeySide);
    const QRectF pill(groupLeft + kKeySide + kKeyGap, top + kTop + (kKeySide - kPillHeight) / 2, kPillWidth,
                      kPillHeight);
    const QRectF field(kFieldInset, top + kTop + kKeySide + kFieldGap, width() - 2 * kFieldInset, kFieldHeight);
    return {key, pill, field};
}

bool DemoLoop::keyHeld() const {
    return m_time >= kPressAt && m_time < kReleaseAt;
}

QString DemoLoop::shownText() const {
    if (m_time < kReleaseAt) {
        return {};
    }
    const double share = std::min(1.0, (m_time - kReleaseAt) / (kWordsDoneAt - kReleaseAt));
    const QStringList words = kSpokenText.split(QLatin1Char(' '));
    const auto count = static_cast<qsizetype>(std::ceil(share * static_cast<double>(words.size())));
    return words.mid(0, count).join(QLatin1Char(' '));
}

void DemoLoop::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_animate) {
        // Every showing starts the loop from its beginning.
        m_started = m_clock.monotonicNow();
        setLoopTime(0);
        join();
    }
}

void DemoLoop::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    FrameTicker::remove(m_clock, this);
}

void DemoLoop::join() {
    FrameTicker::add(m_clock, this, keyHeld() ? kHeldFramesPerStep : kStillFramesPerStep, [this] { step(); });
}

void DemoLoop::step() {
    const bool wasHeld = keyHeld();
    setLoopTime(std::chrono::duration<double>(m_clock.monotonicNow() - m_started).count());
    if (keyHeld() != wasHeld) {
        join();
    }
}

void DemoLoop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor ink = QVColors::tone(QVColors::Tone::primary, pal);
    const QColor edge = QVColors::controlEdge(pal);
    const QColor accent = QVColors::accent(pal);
    const QColor base = pal.color(QPalette::Base);
    const bool held = keyHeld();
    const Scene places = scene();

    // The key, pressed down a little while held.
    const double press = held ? 3 : 0;
    const QRectF key = places.key.adjusted(0, press, 0, press - 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QVColors::withAlpha(Qt::black, held ? 0.1 : 0.25));
    painter.drawRoundedRect(key.translated(0, held ? 1 : 3), 12, 12);
    painter.setBrush(held ? QVColors::withAlpha(accent, 0.18) : base);
    painter.setPen(QPen(held ? accent : edge, 1));
    painter.drawRoundedRect(key, 12, 12);
    painter.setPen(ink);
    painter.setFont(TextStyles::systemFont(20, QFont::Bold));
    painter.drawText(key, Qt::AlignCenter, QStringLiteral("Ctrl"));

    // The recording pill: moving bars while the key is down, a still line otherwise.
    const QRectF& pill = places.pill;
    painter.setPen(QPen(edge, 1));
    painter.setBrush(base);
    painter.drawRoundedRect(pill, kPillHeight / 2, kPillHeight / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(held ? QVColors::vivid(QVColors::Hue::red, pal) : QVColors::withAlpha(ink, 0.3));
    painter.drawEllipse(QRectF(pill.left() + 14, pill.center().y() - 4, 8, 8));
    const QColor bars = QVColors::vivid(QVColors::Hue::green, pal);
    double x = pill.left() + 32;
    for (int i = 0; i < kBars; ++i) {
        const double level = held ? 0.35 + 0.65 * std::abs(std::sin(m_time * 5.0 + i * 0.9)) : 0.15;
        const double barHeight = level * (kPillHeight - 12);
        painter.setBrush(QVColors::withAlpha(bars, 0.85));
        painter.drawRoundedRect(QRectF(x, pill.center().y() - barHeight / 2, kBarWidth, barHeight), 1.5, 1.5);
        x += kBarWidth + kBarGap;
    }

    // The field where the words land, with a blinking caret after them.
    const QRectF& field = places.field;
    painter.setPen(QPen(edge, 1));
    painter.setBrush(base);
    painter.drawRoundedRect(field, 8, 8);
    const QFont font = TextStyles::systemFont(15);
    painter.setFont(font);
    painter.setPen(ink);
    const QString text = shownText();
    const QRectF textBox = field.adjusted(14, 0, -14, 0);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text);
    if (caretShown()) {
        const double caretX = textBox.left() + QFontMetrics(font).horizontalAdvance(text) + 2;
        painter.fillRect(QRectF(caretX, field.center().y() - 10, 1.5, 20), accent);
    }
}
