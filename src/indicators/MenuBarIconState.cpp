#include "indicators/MenuBarIconState.h"

#include "audio/Recorder.h"
#include "controller/TranscriptionState.h"
#include "platform/desktop/ColorSchemePortal.h"
#include "platform/desktop/Workspace.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::array<double, 8> kShapeBias{0.3, 0.5, 0.7, 0.9, 0.85, 0.65, 0.45, 0.3};
constexpr std::array<double, 8> kIdleShapeBias{0.25, 0.4, 0.55, 0.7, 0.65, 0.5, 0.35, 0.25};
constexpr std::array<double, 8> kPhases{0, 0.7, 1.4, 2.1, 2.8, 3.5, 4.2, 4.9};
constexpr double kSpan = MenuBarIconState::kMaxHeight - MenuBarIconState::kMinHeight;  // 13
constexpr double kBarPitch = MenuBarIconState::kBarWidth + MenuBarIconState::kBarSpacing;
constexpr double kBarsWidth = MenuBarIconState::kBarCount * MenuBarIconState::kBarWidth +
                              (MenuBarIconState::kBarCount - 1) * MenuBarIconState::kBarSpacing;
// The dot area at full progress: a point of margin, the 6-point dot box and the padding after it.
constexpr double kDotArea = 1 + 2 * MenuBarIconState::kDotRadius + MenuBarIconState::kDotPadding;
constexpr double kCornerRadius = MenuBarIconState::kBarWidth / 2;
// Below this progress the image is the resting image; above it the dot shows.
constexpr double kTemplateThreshold = 0.01;
constexpr double kAtRest = 0.001;

const QColor kRecordDot = QColor::fromRgbF(1.0F, 0.23F, 0.19F);
const QColor kBarLow = QColor::fromRgbF(0.04F, 0.71F, 1.0F);
const QColor kBarMid = QColor::fromRgbF(0.2F, 0.85F, 0.4F);
const QColor kBarHigh = QColor::fromRgbF(1.0F, 0.6F, 0.0F);
const QColor kBarPeak = QColor::fromRgbF(1.0F, 0.23F, 0.19F);
const QColor kTranscribing = QColor::fromRgbF(0.58F, 0.39F, 1.0F);

double seconds(Clock::Instant instant) {
    return std::chrono::duration<double>(instant).count();
}

double currentDevicePixelRatio() {
    return qApp != nullptr ? std::max(1.0, qApp->devicePixelRatio()) : 1.0;
}

}  // namespace

MenuBarIconState::Services MenuBarIconState::Services::standard() {
    return {Clock::system(), ColorSchemePortal::shared(), &Workspace::shared()};
}

MenuBarIconState::MenuBarIconState(Services services, QObject* parent) : QObject(parent), m_services(services) {}

// --- Drawing.

double MenuBarIconState::idleHeight(int index) {
    return kIdleShapeBias[static_cast<std::size_t>(index)] * kSpan * 0.5 + kMinHeight;
}

double MenuBarIconState::barHeight(int index, double time, double audioLevel, bool transcribing) {
    const double phase = kPhases[static_cast<std::size_t>(index)];
    if (transcribing) {
        return (0.35 + 0.15 * std::sin(2 * time + phase)) * kSpan + kMinHeight;
    }
    const double level = std::isnan(audioLevel) ? 0.0 : std::clamp(audioLevel, 0.0, 1.0);
    double bar = std::pow(level, 0.65);
    if (level > 0.08) {
        bar *= 0.75 + 0.25 * std::sin(8 * time + phase);
    }
    return std::max(bar * kShapeBias[static_cast<std::size_t>(index)], 0.05) * kSpan + kMinHeight;
}

QColor MenuBarIconState::blendColor(const QColor& from, const QColor& to, double t) {
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto mix = [t](float x, float y) {
        return static_cast<float>(static_cast<double>(x) + t * static_cast<double>(y - x));
    };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), 1.0F);
}

QColor MenuBarIconState::levelColor(double height) {
    const double o = (height - kMinHeight) / kSpan;
    if (o >= 1) {
        return kBarPeak;
    }
    if (o < 0) {
        return kBarLow;
    }
    if (o < 0.33) {
        return blendColor(kBarLow, kBarMid, o / 0.33);
    }
    if (o < 0.66) {
        return blendColor(kBarMid, kBarHigh, (o - 0.33) / 0.33);
    }
    return blendColor(kBarHigh, kBarPeak, (o - 0.66) / 0.34);
}

QColor MenuBarIconState::idleColor(bool dark) {
    const float grey = dark ? 0.9F : 0.15F;
    return QColor::fromRgbF(grey, grey, grey, 1.0F);
}

double MenuBarIconState::barsOrigin(double progress) {
    return kDotArea * progress + (kImageSize.width() - kDotArea * progress - kBarsWidth) / 2;
}

QImage MenuBarIconState::draw(const Frame& frame, double devicePixelRatio) {
    const double dpr = std::max(1.0, devicePixelRatio);
    QImage image(QSize(static_cast<int>(std::lround(kImageSize.width() * dpr)),
                       static_cast<int>(std::lround(kImageSize.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double p = frame.progress;
    const double height = kImageSize.height();
    const QColor idle = idleColor(frame.dark);

    if (p > kTemplateThreshold) {
        QColor dot = frame.transcribing ? kTranscribing : kRecordDot;
        const double alpha = frame.transcribing ? 0.7 * p : (0.7 + 0.3 * std::sin(3 * frame.time)) * p;
        dot.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
        const double diameter = 2 * kDotRadius * std::min(2 * p, 1.0);
        painter.setBrush(dot);
        painter.drawEllipse(QRectF(1 + (2 * kDotRadius - diameter) / 2, (height - diameter) / 2, diameter, diameter));
    }

    const double x0 = barsOrigin(p);
    for (int i = 0; i < kBarCount; ++i) {
        const double idleH = idleHeight(i);
        const double activeH = barHeight(i, frame.time, frame.level, frame.transcribing);
        const double h = idleH + p * (activeH - idleH);
        // Linux panels do not tint template images: the resting bars take the panel's text colour.
        const QColor colour = p < kTemplateThreshold
                                  ? idle
                                  : blendColor(idle, frame.transcribing ? kTranscribing : levelColor(activeH), p);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(x0 + kBarPitch * i, (height - h) / 2, kBarWidth, h), kCornerRadius,
                                kCornerRadius);
    }
    return image;
}

QImage MenuBarIconState::trayImage(const QImage& image) {
    const double dpr = image.isNull() ? currentDevicePixelRatio() : image.devicePixelRatio();
    const int side = static_cast<int>(std::lround(kTraySide * dpr));
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.setDevicePixelRatio(dpr);
    square.fill(Qt::transparent);
    if (!image.isNull()) {
        QPainter painter(&square);
        painter.drawImage(QPointF(0, (kTraySide - kImageSize.height()) / 2.0), image);
    }
    return square;
}

QIcon MenuBarIconState::icon() const {
    return QIcon(QPixmap::fromImage(trayImage(m_iconImage)));
}

// --- Binding and state.

void MenuBarIconState::unbind() {
    for (const auto& connection : m_bindings) {
        disconnect(connection);
    }
    m_bindings.clear();
}

void MenuBarIconState::bind(TranscriptionState* transcriptionState) {
    unbind();
    m_transcriptionState = transcriptionState;
    if (transcriptionState != nullptr) {
        m_bindings.push_back(connect(transcriptionState, &TranscriptionState::recordingStateChanged, this, [this] {
            if (m_transcriptionState) {
                handleStateChange(m_transcriptionState->recordingState());
            }
        }));
    }
    const auto watchScreen = [this](QScreen* screen) {
        m_bindings.push_back(connect(screen, &QScreen::geometryChanged, this, &MenuBarIconState::forceRender));
        m_bindings.push_back(connect(screen, &QScreen::availableGeometryChanged, this, &MenuBarIconState::forceRender));
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        watchScreen(screen);
    }
    m_bindings.push_back(connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        forceRender();
    }));
    m_bindings.push_back(connect(qApp, &QGuiApplication::screenRemoved, this, &MenuBarIconState::forceRender));
    m_bindings.push_back(connect(qApp, &QGuiApplication::primaryScreenChanged, this, &MenuBarIconState::forceRender));
    m_bindings.push_back(
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                forceRender();
            }
        }));
    // A change of the scheme redraws the resting image; the idle check skips an unchanged one.
    m_bindings.push_back(
        connect(&m_services.colorScheme, &ColorSchemePortal::schemeChanged, this, &MenuBarIconState::renderFrame));
    if (Workspace* workspace = m_services.workspace) {
        m_bindings.push_back(connect(workspace, &Workspace::didWake, this, &MenuBarIconState::forceRender));
        m_bindings.push_back(
            connect(workspace, &Workspace::sessionDidBecomeActive, this, &MenuBarIconState::forceRender));
        m_bindings.push_back(
            connect(workspace, &Workspace::activeSpaceDidChange, this, &MenuBarIconState::forceRender));
    }
    if (transcriptionState != nullptr && transcriptionState->recordingState() != m_lastState) {
        handleStateChange(transcriptionState->recordingState());
    }
    renderFrame();
}

void MenuBarIconState::handleStateChange(RecordingState state) {
    if (state == m_lastState) {
        return;  // repeated values are dropped
    }
    m_lastState = state;
    const bool wasActive = m_isRecording || m_isTranscribing;
    m_isRecording = state == RecordingState::recording;
    m_isTranscribing = state == RecordingState::transcribing;
    if (m_isRecording || m_isTranscribing) {
        m_targetTransition = 1;
        if (!wasActive) {
            startTimer();
        }
        return;
    }
    m_targetTransition = 0;
    if (!wasActive) {
        renderFrame();
    }
}

void MenuBarIconState::startTimer() {
    m_displayTimer.cancel();
    tick();
}

void MenuBarIconState::scheduleTick() {
    m_displayTimer = m_services.clock.schedule(kFrameInterval, this, [this] { tick(); });
}

void MenuBarIconState::tick() {
    if (m_transitionProgress < m_targetTransition) {
        m_transitionProgress = std::min(m_transitionProgress + kTransitionSpeed, 1.0);
    } else if (m_transitionProgress > m_targetTransition) {
        m_transitionProgress = std::max(m_transitionProgress - kTransitionSpeed * kFadeOutFactor, 0.0);
    }
    renderFrame();
    if (m_transitionProgress <= kAtRest && m_targetTransition == 0) {
        m_transitionProgress = 0;
        m_displayTimer.cancel();
        m_displayTimer = {};
        // The panel may repaint itself after the animation; look again a few times, then rest.
        for (const double delay : kSettleRenders) {
            m_services.clock.schedule(Clock::seconds(delay), this, [this] {
                if (m_targetTransition == 0) {
                    renderFrame();
                }
            });
        }
        return;
    }
    scheduleTick();
}

void MenuBarIconState::forceRender() {
    m_lastIdleAppearanceIsDark.reset();
    renderFrame();
    // A panel's colours may settle only after the event: draw again a little later.
    for (const double delay : kForcedRenders) {
        m_services.clock.schedule(Clock::seconds(delay), this, [this] {
            m_lastIdleAppearanceIsDark.reset();
            renderFrame();
        });
    }
}

bool MenuBarIconState::menuBarIsDark() const {
    return m_services.colorScheme.prefersDark();
}

void MenuBarIconState::renderFrame() {
    const bool dark = menuBarIsDark();
    const double p = m_transitionProgress;
    if (p <= kAtRest && m_targetTransition == 0) {
        if (m_lastIdleAppearanceIsDark == dark) {
            return;  // the resting image for this appearance is already drawn
        }
        m_lastIdleAppearanceIsDark = dark;
    } else {
        m_lastIdleAppearanceIsDark.reset();
    }
    Frame frame;
    frame.progress = p;
    frame.time = seconds(m_services.clock.monotonicNow());
    frame.level = m_transcriptionState ? m_transcriptionState->recorder().audioMeter().averagePower : 0.0;
    frame.transcribing = m_isTranscribing;
    frame.dark = dark;
    m_pendingImage = draw(frame, currentDevicePixelRatio());
    ++m_renderCount;
    if (!m_flushScheduled) {
        m_flushScheduled = true;
        QMetaObject::invokeMethod(this, &MenuBarIconState::publish, Qt::QueuedConnection);
    }
}

void MenuBarIconState::publish() {
    m_flushScheduled = false;
    if (m_pendingImage.isNull()) {
        return;
    }
    m_iconImage = std::move(m_pendingImage);
    m_pendingImage = QImage();
    Q_EMIT iconImageChanged();
}
