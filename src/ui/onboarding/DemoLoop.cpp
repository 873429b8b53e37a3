#include "ui/onboarding/DemoLoop.h"

#include "indicators/MiniRecorderView.h"
#include "ui/common/FrameTicker.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kKeySide = 64;
constexpr int kKeyPixels = 20;
// The floating recorder's own pill, at its own size.
constexpr double kPillWidth = MiniRecorderView::kSize.width();
constexpr double kPillHeight = MiniRecorderView::kSize.height();
// The pill's level bars follow a voice through this many steps, each drawn once.
constexpr int kLevelSteps = 16;
constexpr double kFieldHeight = 44;
constexpr double kTop = 16;
constexpr double kKeyGap = 24;
constexpr double kFieldGap = 36;
constexpr double kSceneHeight = kTop + kKeySide + kFieldGap + kFieldHeight;
constexpr double kFieldInset = 24;
// Shadows, pressed keys and antialiased edges reach this far out of their shapes.
constexpr double kBleed = 4;
constexpr double kCaretOnShare = 0.6;
constexpr int kKeySidePixels = 11;
// Room at either end of a key word, and the widest a key grows for its word before it shows a keyboard.
constexpr double kKeyInset = 12;
constexpr double kKeyWidest = 150;
constexpr int kKeyboardSymbol = 30;

// "Right Control" → {"Right", "Control"}; a one-word key → {word}; anything else (a shortcut such as
// "Ctrl+Alt+D", a longer name) → nothing.
QStringList keyWordsOf(const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('+'))) {
        return {};
    }
    const QStringList words = name.split(QLatin1Char(' '));
    if (words.size() == 1) {
        return words;
    }
    const bool sided = words.size() == 2 && (words.at(0) == QStringLiteral("Left") || words.at(0) == QStringLiteral("Right"));
    return sided ? words : QStringList{};
}
}  // namespace

DemoLoop::DemoLoop(Clock& clock, bool animate, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_animate(animate), m_time(animate ? 0.0 : kWordsDoneAt) {
    setAccessibleName(QStringLiteral("A key is held, the recording pill listens, and the words appear in a field"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QRectF DemoLoop::keyBox() const {
    return scene().key;
}

QFont DemoLoop::keyFont() {
    return TextStyles::systemFont(kKeyPixels, QFont::Bold);
}

void DemoLoop::setKeyName(const QString& name) {
    if (name == m_keyName) {
        return;
    }
    m_keyName = name;
    update();
}

QStringList DemoLoop::keyWords() const {
    const QStringList words = keyWordsOf(m_keyName);
    const double s = TextStyles::scale();
    if (words.isEmpty() || QFontMetrics(keyFont()).horizontalAdvance(words.last()) + 2 * kKeyInset * s > kKeyWidest * s) {
        return {};
    }
    return words;
}

QSize DemoLoop::sizeHint() const {
    return {TextStyles::scaled(480), TextStyles::scaled(230)};
}

QSize DemoLoop::minimumSizeHint() const {
    return {TextStyles::scaled(320), TextStyles::scaled(170)};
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
    // The key and the field grow with the words on them; the pill is the recorder at its own size.
    const double s = TextStyles::scale();
    const double keySide = kKeySide * s;
    // As wide as the key's word needs, square at the least.
    const QStringList words = keyWords();
    const double keyWidth =
        words.isEmpty() ? keySide
                        : std::max(keySide, QFontMetrics(keyFont()).horizontalAdvance(words.last()) + 2 * kKeyInset * s);
    const double sceneHeight = kSceneHeight * s;
    // The key and pill above the field, the group in the middle of the widget.
    const double top = std::max(0.0, (height() - sceneHeight) / 2.0);
    const double groupLeft = width() / 2.0 - (keyWidth + kKeyGap * s + kPillWidth) / 2.0;
    const QRectF key(groupLeft, top + kTop * s, keyWidth, keySide);
    const QRectF pill(groupLeft + keyWidth + kKeyGap * s, top + kTop * s + (keySide - kPillHeight) / 2, kPillWidth,
                      kPillHeight);
    const QRectF field(kFieldInset * s, top + (kTop + kKeySide + kFieldGap) * s, width() - 2 * kFieldInset * s,
                       kFieldHeight * s);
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

int DemoLoop::pillLevel() const {
    const double level = 0.35 + 0.5 * std::abs(std::sin(m_time * 5.0));
    return std::clamp(static_cast<int>(std::lround(level * kLevelSteps)), 0, kLevelSteps);
}

QImage DemoLoop::pillPicture(int level) {
    const double scale = devicePixelRatioF();
    if (m_pillScale != scale) {
        m_pills.clear();
        m_pillScale = scale;
    }
    const auto cached = m_pills.constFind(level);
    if (cached != m_pills.cend()) {
        return *cached;
    }
    MiniRecorderView::Preview preview;
    if (level < 0) {
        preview.state = RecordingState::idle;
    } else {
        const double share = static_cast<double>(level) / kLevelSteps;
        preview.meter = AudioMeter{share, std::min(1.0, share * 1.25)};
    }
    const QImage picture = MiniRecorderView::renderPreview(preview, scale, m_clock);
    m_pills.insert(level, picture);
    return picture;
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

    const double s = TextStyles::scale();
    // The key, pressed down a little while held.
    const double press = held ? 3 * s : 0;
    const QRectF key = places.key.adjusted(0, press, 0, press - 4 * s);
    const double keyRadius = 12 * s;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QVColors::withAlpha(Qt::black, held ? 0.1 : 0.25));
    painter.drawRoundedRect(key.translated(0, (held ? 1 : 3) * s), keyRadius, keyRadius);
    painter.setBrush(held ? QVColors::withAlpha(accent, 0.18) : base);
    painter.setPen(QPen(held ? accent : edge, 1));
    painter.drawRoundedRect(key, keyRadius, keyRadius);
    const QStringList words = keyWords();
    if (words.isEmpty()) {
        const double symbol = kKeyboardSymbol * s;
        Symbol::paint(painter, QStringLiteral("keyboard"),
                      QRectF(key.center().x() - symbol / 2, key.center().y() - symbol / 2, symbol, symbol), ink);
    } else if (words.size() == 1) {
        painter.setPen(ink);
        painter.setFont(keyFont());
        painter.drawText(key, Qt::AlignCenter, words.first());
    } else {
        // The side small over the key's word, the pair centred on the key.
        const QFont sideFont = TextStyles::systemFont(kKeySidePixels, QFont::DemiBold);
        const QFontMetricsF sideMetrics(sideFont);
        const QFontMetricsF wordMetrics(keyFont());
        const double block = sideMetrics.height() + wordMetrics.height();
        const double blockTop = key.center().y() - block / 2;
        painter.setPen(QVColors::tone(QVColors::Tone::secondary, pal));
        painter.setFont(sideFont);
        painter.drawText(QRectF(key.left(), blockTop, key.width(), sideMetrics.height()), Qt::AlignCenter, words.at(0));
        painter.setPen(ink);
        painter.setFont(keyFont());
        painter.drawText(QRectF(key.left(), blockTop + sideMetrics.height(), key.width(), wordMetrics.height()),
                         Qt::AlignCenter, words.at(1));
    }

    // The floating recorder as it is drawn during a dictation, its bars following a voice while the key
    // is down, resting otherwise.
    painter.drawImage(places.pill, pillPicture(held ? pillLevel() : -1));

    // The field where the words land, with a blinking caret after them.
    const QRectF& field = places.field;
    painter.setPen(QPen(edge, 1));
    painter.setBrush(base);
    painter.drawRoundedRect(field, 8 * s, 8 * s);
    const QFont font = TextStyles::systemFont(15);
    painter.setFont(font);
    painter.setPen(ink);
    const QString text = shownText();
    const QRectF textBox = field.adjusted(14 * s, 0, -14 * s, 0);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text);
    if (caretShown()) {
        const double caretX = textBox.left() + QFontMetrics(font).horizontalAdvance(text) + 2;
        const double caret = QFontMetrics(font).height();
        painter.fillRect(QRectF(caretX, field.center().y() - caret / 2, 1.5, caret), accent);
    }
}
