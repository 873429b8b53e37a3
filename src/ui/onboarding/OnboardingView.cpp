#include "ui/onboarding/OnboardingView.h"

#include "controller/TranscriptionState.h"
#include "core/NotificationManager.h"
#include "core/OnboardingProbes.h"
#include "platform/base/Logging.h"
#include "ui/common/AnimatedValue.h"
#include "ui/common/DesktopMotion.h"
#include "ui/common/MotionCurves.h"
#include "ui/common/QVColors.h"
#include "ui/common/ScaleFadeEffect.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/AccessibilityStep.h"
#include "ui/onboarding/BackgroundDownloadBadge.h"
#include "ui/onboarding/ConfettiView.h"
#include "ui/onboarding/DictionaryPackStep.h"
#include "ui/onboarding/IndicatorsStep.h"
#include "ui/onboarding/MicrophoneStep.h"
#include "ui/onboarding/ModelDownloadStep.h"
#include "ui/onboarding/Motion.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/ProgressDots.h"
#include "ui/onboarding/RecordingKeyStep.h"
#include "ui/onboarding/StepPage.h"
#include "ui/onboarding/TryItOutStep.h"
#include "ui/onboarding/VoiceShortcutsStep.h"
#include "ui/onboarding/WelcomeStep.h"
#include "ui/onboarding/WizardNavigationBar.h"
#include "ui/settings/PlainTextButton.h"
#include "updates/VersionBadge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QRegion>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

QUELVOX_LOGGING_CATEGORY(lcOnboardingView, "OnboardingView")

namespace {

constexpr int kDotsTop = 32;
constexpr int kDotsToPage = 28;
constexpr int kPageToBar = 14;
constexpr int kBarSide = 48;
constexpr int kBarBottom = 36;
constexpr int kCornerMargin = 16;
constexpr int kVersionBadgeTop = 12;
// The two soft orbs behind the wizard, tinted with the step's colour.
constexpr double kOrb1Diameter = 400;
constexpr double kOrb1Opacity = 0.08;
constexpr double kOrb2Diameter = 300;
constexpr double kOrb2Opacity = 0.05;
// The orbs drift some 50 pixels in 8 s: they are painted again only once they have moved this far. Faint
// soft gradients, they change the screen by less than a shade per pixel moved: a step of two pixels a
// few times a second looks like a glide and spares repainting the whole window.
constexpr double kOrbTravel = 50;
constexpr double kRepaintPixels = 2;
// The glow breathes 6 pixels in 2 s and the orbs drift slower still: stepped 15 times a second.
constexpr int kAmbientFramesPerStep = 4;
constexpr double kIconStartScale = 0.5;

void paintOrb(QPainter& painter, const QPointF& centre, double diameter, const QColor& colour, double opacity) {
    // A radial gradient stands in for a blurred circle: full at the middle, gone at the rim.
    QRadialGradient gradient(centre, diameter / 2);
    gradient.setColorAt(0, QVColors::withAlpha(colour, opacity));
    gradient.setColorAt(0.5, QVColors::withAlpha(colour, opacity * 0.7));
    gradient.setColorAt(1, QVColors::withAlpha(colour, 0));
    painter.setBrush(gradient);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

}  // namespace

OnboardingView::OnboardingView(const ViewEnvironment& environment, OnboardingProbes* probes, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("onboarding"));
    if (probes == nullptr) {
        probes = &OnboardingProbes::assumeGranted();
    }
    m_model = new OnboardingModel(
        OnboardingModel::Services{environment.transcriptionState, environment.modelContext, environment.defaults,
                                  environment.clock, environment.hotkeyManager, *probes},
        this);
    // A failure the wizard shows where it happened is not toasted over it while the wizard is seen.
    environment.transcriptionState.notes().addPlaceOfFailures(this, [this](const NoteSubject& subject) {
        return DesktopMotion::isSeen(this) && m_model->showsInPlace(subject);
    });
    m_animates = m_model->animates();
    Clock& clock = environment.clock;
    const double start = m_animates ? 0.0 : 1.0;
    m_iconScale = new AnimatedValue(clock, m_animates ? kIconStartScale : 1.0, this);
    m_iconOpacity = new AnimatedValue(clock, start, this);
    m_headline = new AnimatedValue(clock, start, this);
    m_body = new AnimatedValue(clock, start, this);
    m_action = new AnimatedValue(clock, start, this);
    for (AnimatedValue* value : {m_iconScale, m_iconOpacity, m_headline, m_body, m_action}) {
        connect(value, &AnimatedValue::valueChanged, this, &OnboardingView::applyEntrance);
    }
    m_glow = new AnimatedValue(clock, 0.0, this);
    m_glow->setFramesPerStep(kAmbientFramesPerStep);
    connect(m_glow, &AnimatedValue::valueChanged, this, [this] {
        if (m_page != nullptr) {
            m_page->setPulse(m_glow->value());
        }
    });
    m_phase = new AnimatedValue(clock, 0.0, this);
    m_phase->setFramesPerStep(kAmbientFramesPerStep);
    connect(m_phase, &AnimatedValue::valueChanged, this, [this] {
        if (std::abs(m_phase->value() - m_paintedPhase) * kOrbTravel >= kRepaintPixels) {
            update();
        }
    });
    m_recolour = new AnimatedValue(clock, 1.0, this);
    connect(m_recolour, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    m_slide = new AnimatedValue(clock, 1.0, this);
    connect(m_slide, &AnimatedValue::valueChanged, this, &OnboardingView::applySlide);

    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("onboardingFrame"));
    m_frame->setFixedSize(frameSize());
    auto* column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, kDotsTop, 0, 0);
    column->setSpacing(0);
    m_dots = new ProgressDots(OnboardingModel::kTotalSteps, clock, m_animates, m_frame);
    column->addWidget(m_dots, 0, Qt::AlignHCenter);
    // However much a page holds, its icon keeps clear of the dots.
    column->addSpacing(kDotsToPage);
    column->addStretch(1);
    m_content = new QWidget(m_frame);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_content, 100);
    column->addStretch(1);
    // A page that fills its room still ends short of Back and Continue.
    column->addSpacing(kPageToBar);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(kBarSide, 0, kBarSide, kBarBottom);
    m_navigation = new WizardNavigationBar(*m_model, this);
    bar->addWidget(m_navigation);
    column->addLayout(bar);

    // In the bar's row, after Back: inside the column of the page at every text size.
    m_badge = new BackgroundDownloadBadge(*m_model, m_navigation);
    m_navigation->setAccessory(m_badge);
    m_versionBadge = new VersionBadge(m_frame);
    m_versionBadge->adjustSize();

    // A tiling desktop gives the window the tile it has, however much the frame needs: a frame larger
    // than the window scrolls in it rather than being cut off at the edge. The orbs are painted behind,
    // by this view: nothing in front of it fills its own background.
    m_scroller = new QScrollArea(this);
    m_scroller->setObjectName(QStringLiteral("onboardingScroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setFocusPolicy(Qt::NoFocus);
    m_scroller->setWidgetResizable(true);
    auto* stage = new QWidget;
    auto* centre = new QGridLayout(stage);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(m_frame, 0, 0, Qt::AlignCenter);
    m_scroller->setWidget(stage);
    stage->setAutoFillBackground(false);
    m_scroller->viewport()->setAutoFillBackground(false);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(m_scroller);

    connect(m_model, &OnboardingModel::currentStepChanged, this, &OnboardingView::showStep);
    connect(m_model, &OnboardingModel::changed, this, &OnboardingView::refresh);
    m_toColour = OnboardingColors::text(m_model->stepHue(), palette());
    m_fromColour = m_toColour;
    showStep(m_model->currentStep(), true);
    // The dots and the orbs take the step's shade of the appearance shown, also after a switch.
    OnboardingColors::followPalette(this, [this] {
        m_toColour = OnboardingColors::text(m_model->stepHue(), palette());
        m_fromColour = m_toColour;
        m_recolour->set(1.0);
        refresh();
    });
}

OnboardingView::~OnboardingView() {
    // The pages and the bar hold on to the model: they go first.
    delete m_frame;
    m_frame = nullptr;
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once the frame's layout has placed the navigation bar.
    QMetaObject::invokeMethod(this, &OnboardingView::placeBadge, Qt::QueuedConnection);
    m_model->start();
    if (!m_appeared) {
        m_appeared = true;
        triggerStepAnimation();
    }
    startAmbientMotion(m_animates);
    watchPointer(true);
}

void OnboardingView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    watchPointer(false);
    // Nothing moves behind a hidden wizard; the page's entrance finishes at once.
    startAmbientMotion(false);
    if (m_iconCall.isPending()) {
        m_iconCall.cancel();
    }
    for (AnimatedValue* value : {m_iconScale, m_iconOpacity, m_headline, m_body, m_action}) {
        value->set(1.0);
    }
    m_slide->set(1.0);
    finishSlide();
}

void OnboardingView::startAmbientMotion(bool on) {
    if (!on) {
        m_glow->stop();
        m_phase->stop();
        m_recolour->set(1.0);
        return;
    }
    if (!m_glow->isMoving()) {
        m_glow->animate(1.0, AnimatedValue::Timing{kGlowSeconds, MotionCurves::easeInOut(), 0.0, true});
    }
    if (!m_phase->isMoving()) {
        m_phase->animate(1.0, AnimatedValue::Timing{kDriftSeconds, MotionCurves::easeInOut(), 0.0, true});
    }
}

void OnboardingView::triggerStepAnimation() {
    m_iconCall.cancel();
    if (!m_animates) {
        for (AnimatedValue* value : {m_iconScale, m_iconOpacity, m_headline, m_body, m_action}) {
            value->set(1.0);
        }
        return;
    }
    m_iconScale->set(kIconStartScale);
    for (AnimatedValue* value : {m_iconOpacity, m_headline, m_body, m_action}) {
        value->set(0.0);
    }
    // A spring has no delay of its own: the icon's starts when its moment comes.
    m_iconCall = m_model->services().clock.schedule(Clock::seconds(kIconDelaySeconds), this, [this] {
        m_iconScale->animate(1.0, Motion::springBouncy());
        m_iconOpacity->animate(1.0, Motion::springBouncy());
    });
    m_headline->animate(1.0, Motion::fade(kHeadlineDelaySeconds));
    m_body->animate(1.0, Motion::fade(kBodyDelaySeconds));
    m_action->animate(1.0, Motion::fade(kActionDelaySeconds));
}

void OnboardingView::applyEntrance() {
    if (m_page == nullptr) {
        return;
    }
    const Entrance now = entrance();
    // The bouncy spring overshoots; an opacity cannot.
    m_page->setEntrance(now.iconScale, std::clamp(now.iconOpacity, 0.0, 1.0), now.headline, now.body, now.action);
}

OnboardingView::Entrance OnboardingView::entrance() const {
    return {m_iconScale->value(), m_iconOpacity->value(), m_headline->value(), m_body->value(), m_action->value()};
}

double OnboardingView::glowPulse() const {
    return m_glow->value();
}

double OnboardingView::backgroundPhase() const {
    return m_phase->value();
}

bool OnboardingView::isAnimating() const {
    return isArriving() || m_glow->isMoving() || m_phase->isMoving() || m_recolour->isMoving();
}

bool OnboardingView::isArriving() const {
    for (const AnimatedValue* value : {m_iconScale, m_iconOpacity, m_headline, m_body, m_action, m_slide}) {
        if (value->isMoving()) {
            return true;
        }
    }
    return m_iconCall.isPending() || m_leaving != nullptr || (m_page != nullptr && m_page->isMoving()) ||
           m_dots->isMoving() || m_badge->isMoving();
}

double OnboardingView::slideProgress() const {
    return m_slide->value();
}

void OnboardingView::showStep(int step, bool forward) {
    // A page still going out from an earlier change goes at once.
    delete m_leaving;
    const bool slides = m_page != nullptr && m_animates && m_appeared && isVisible();
    m_slide->set(slides ? 0.0 : 1.0);
    if (slides) {
        m_page->leaving();
        m_leaving = m_page;
        m_content->layout()->removeWidget(m_leaving);
        // It keeps its place and is only drawn: clicks and keys belong to the new page.
        m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (m_leaving->isAncestorOf(QApplication::focusWidget())) {
            m_frame->setFocus();
        }
        m_leaving->setGraphicsEffect(new ScaleFadeEffect(m_leaving));
        m_slideForward = forward;
    } else {
        delete m_page;
    }
    m_page = nullptr;
    switch (step) {
    case OnboardingModel::microphone:
        m_page = new MicrophoneStep(*m_model, m_content);
        break;
    case OnboardingModel::accessibility:
        m_page = new AccessibilityStep(*m_model, m_content);
        break;
    case OnboardingModel::recordingKey:
        m_page = new RecordingKeyStep(*m_model, m_content);
        break;
    case OnboardingModel::indicators:
        m_page = new IndicatorsStep(*m_model, m_content);
        break;
    case OnboardingModel::model:
        m_page = new ModelDownloadStep(*m_model, m_content);
        break;
    case OnboardingModel::packs:
        m_page = new DictionaryPackStep(*m_model, m_content);
        break;
    case OnboardingModel::shortcuts:
        m_page = new VoiceShortcutsStep(*m_model, m_content);
        break;
    case OnboardingModel::tryItOut:
        m_page = new TryItOutStep(*m_model, m_content);
        break;
    default:
        m_page = new WelcomeStep(*m_model, m_content);
        break;
    }
    m_content->layout()->addWidget(m_page);
    m_page->setPulse(m_glow->value());
    if (m_appeared) {
        triggerStepAnimation();
    }
    applyEntrance();
    if (slides) {
        m_page->setGraphicsEffect(new ScaleFadeEffect(m_page));
        m_slide->animate(1.0, Motion::spring());
        applySlide();
    }
    m_page->show();
    if (!slides) {
        m_page->arrived();
    }
    recolour();
    if (m_appeared) {
        m_pageChangedAt = m_model->services().clock.monotonicNow();
        if (m_pointerDown) {
            holdOffPress();  // its release belongs to the page that has gone
        }
    }
    qCDebug(lcOnboardingView) << "showing step" << step;
}

void OnboardingView::applySlide() {
    if (m_leaving == nullptr) {
        return;
    }
    if (!m_slide->isMoving()) {
        finishSlide();
        return;
    }
    // Each page moves by the whole width of the content, the new one from the side it stands on.
    const double width = m_content->width();
    const double t = m_slide->value();
    const double side = m_slideForward ? 1.0 : -1.0;
    if (auto* entering = qobject_cast<ScaleFadeEffect*>(m_page->graphicsEffect())) {
        entering->setOffsetAndOpacity(side * width * (1.0 - t), t);
    }
    if (auto* leaving = qobject_cast<ScaleFadeEffect*>(m_leaving->graphicsEffect())) {
        leaving->setOffsetAndOpacity(-side * width * t, 1.0 - t);
    }
}

void OnboardingView::finishSlide() {
    delete m_leaving;
    // At rest the page is drawn directly, without an effect's offscreen buffer.
    if (m_page != nullptr && qobject_cast<ScaleFadeEffect*>(m_page->graphicsEffect()) != nullptr) {
        m_page->setGraphicsEffect(nullptr);
        m_page->arrived();
    }
}

void OnboardingView::recolour() {
    const QColor colour = OnboardingColors::text(m_model->stepHue(), palette());
    if (colour == m_toColour) {
        return;
    }
    m_fromColour = orbColour();
    m_toColour = colour;
    if (m_animates && isVisible()) {
        m_recolour->set(0.0);
        m_recolour->animate(1.0, AnimatedValue::Timing{kRecolourSeconds, MotionCurves::easeInOut()});
    } else {
        m_recolour->set(1.0);
    }
}

QColor OnboardingView::orbColour() const {
    return QVColors::mixed(m_fromColour, m_toColour, m_recolour->value());
}

void OnboardingView::refreshConfetti() {
    if (m_model->showConfetti() && m_confetti == nullptr) {
        // A new overlay each time: each celebration throws new pieces.
        auto* confetti = new ConfettiView(m_model->services().clock, m_frame);
        confetti->setGeometry(m_frame->rect());
        confetti->show();
        confetti->raise();
        m_confetti = confetti;
    } else if (!m_model->showConfetti() && m_confetti != nullptr) {
        delete m_confetti;
    }
}

void OnboardingView::refresh() {
    m_dots->setStep(m_model->currentStep(), OnboardingColors::text(m_model->stepHue(), palette()));
    m_badge->refresh();
    placeBadge();
    refreshConfetti();
    update();
}

// A larger desktop font makes every line of a step taller and wider; a frame of the design's fixed size
// then squeezed the steps' text until lines were cut in half or off at the side.
QSize OnboardingView::frameSize() {
    return {TextStyles::scaled(kWidth), TextStyles::scaled(kHeight)};
}

int OnboardingView::frameHeightIn(int viewHeight) {
    const int least = frameSize().height();
    const int most = std::max(least, TextStyles::scaled(kTallestHeight));
    return std::clamp(viewHeight - 2 * TextStyles::scaled(kWindowMargin), least, most);
}

void OnboardingView::fitFrame() {
    const QSize size(frameSize().width(), frameHeightIn(height()));
    if (m_frame->size() != size) {
        m_frame->setFixedSize(size);
    }
}

void OnboardingView::watchPointer(bool on) {
    if (on == m_watchingPointer) {
        return;
    }
    m_watchingPointer = on;
    if (on) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        pointerUp();
    }
}

void OnboardingView::pointerUp() {
    m_pointerDown = false;
    m_heldOff = false;
    m_pressedWidget = nullptr;
    m_model->pointerReleased();
}

double OnboardingView::clickGuardLeft() const {
    if (!m_pageChangedAt) {
        return 0;
    }
    const Clock::Duration since = m_model->services().clock.monotonicNow() - *m_pageChangedAt;
    const double left = kClickGuardSeconds - std::chrono::duration<double>(since).count();
    return std::max(0.0, left);
}

void OnboardingView::holdOffPress() {
    m_heldOff = true;
    // A button already down under the press comes back up: its release must not click it.
    if (auto* button = qobject_cast<QAbstractButton*>(m_pressedWidget.data())) {
        button->setDown(false);
    }
}

bool OnboardingView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove) {
        return QWidget::eventFilter(watched, event);
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (widget == nullptr || (widget != this && !isAncestorOf(widget))) {
        // A press on the wizard may come up elsewhere (a menu that opened under it takes the release): up
        // is up wherever it is seen.
        if (type == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton && m_pointerDown) {
            pointerUp();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (!m_pointerDown) {
            // A press travels up from the widget under it to its parents: the first is the one it is on.
            m_pointerDown = true;
            m_pressedWidget = widget;
            m_model->pointerPressed();
            if (clickGuardLeft() > 0) {
                holdOffPress();
            }
        }
        return m_heldOff;
    }
    if (type == QEvent::MouseButtonRelease) {
        const bool heldOff = m_heldOff;
        if (mouse->buttons() == Qt::NoButton) {
            pointerUp();
        }
        return heldOff;
    }
    // A move with the button held would press a held-off button again.
    return m_heldOff && mouse->buttons() != Qt::NoButton;
}

void OnboardingView::placeBadge() {
    m_versionBadge->move(m_frame->width() - kCornerMargin - m_versionBadge->width(), kVersionBadgeTop);
    m_versionBadge->raise();
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitFrame();
    placeBadge();
}

void OnboardingView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_animates) {
        return;
    }
    const QColor colour = orbColour();
    const QPointF centre = QRectF(QRect(m_frame->mapTo(this, QPoint()), m_frame->size())).center();
    // A part repainted for a child alone (the icon breathes every frame) keeps the orbs where the rest of
    // the view shows them: drawn where they have drifted since, it would stand out as a square.
    if (m_paintedPhase < 0 || QRegion(rect()).subtracted(event->region()).isEmpty()) {
        m_paintedPhase = m_phase->value();
    }
    const double phase = m_paintedPhase;
    painter.setPen(Qt::NoPen);
    paintOrb(painter, centre + QPointF(40 * phase - 20, 15 - 30 * phase), kOrb1Diameter, colour, kOrb1Opacity);
    paintOrb(painter, centre + QPointF(100 - 50 * phase, 50 + 40 * phase), kOrb2Diameter, colour, kOrb2Opacity);
}
