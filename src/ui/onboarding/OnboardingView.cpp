#include "ui/onboarding/OnboardingView.h"

#include "core/OnboardingProbes.h"
#include "platform/base/Logging.h"
#include "ui/common/QVColors.h"
#include "ui/onboarding/AccessibilityStep.h"
#include "ui/onboarding/BackgroundDownloadBadge.h"
#include "ui/onboarding/DictionaryPackStep.h"
#include "ui/onboarding/IndicatorsStep.h"
#include "ui/onboarding/MicrophoneStep.h"
#include "ui/onboarding/ModelDownloadStep.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/ProgressDots.h"
#include "ui/onboarding/RecordingKeyStep.h"
#include "ui/onboarding/TryItOutStep.h"
#include "ui/onboarding/VoiceShortcutsStep.h"
#include "ui/onboarding/WelcomeStep.h"
#include "ui/onboarding/WizardNavigationBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

QUELVOX_LOGGING_CATEGORY(lcOnboardingView, "OnboardingView")

namespace {

constexpr int kDotsTop = 32;
constexpr int kBarSide = 48;
constexpr int kBarBottom = 36;
constexpr int kCornerMargin = 16;
// The two soft orbs behind the wizard, tinted with the step's colour.
constexpr double kOrb1Diameter = 400;
constexpr double kOrb1Opacity = 0.08;
constexpr double kOrb2Diameter = 300;
constexpr double kOrb2Opacity = 0.05;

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
    m_model = new OnboardingModel(OnboardingModel::Services{environment.transcriptionState, environment.modelContext,
                                                            environment.defaults, environment.clock,
                                                            environment.hotkeyManager, *probes},
                                  this);

    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("onboardingFrame"));
    m_frame->setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, kDotsTop, 0, 0);
    column->setSpacing(0);
    m_dots = new ProgressDots(OnboardingModel::kTotalSteps, m_frame);
    column->addWidget(m_dots, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_content = new QWidget(m_frame);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_content, 100);
    column->addStretch(1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(kBarSide, 0, kBarSide, kBarBottom);
    m_navigation = new WizardNavigationBar(*m_model, this);
    bar->addWidget(m_navigation);
    column->addLayout(bar);

    m_badge = new BackgroundDownloadBadge(*m_model, m_frame);

    auto* centre = new QGridLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(m_frame, 0, 0, Qt::AlignCenter);

    connect(m_model, &OnboardingModel::currentStepChanged, this, [this](int step) { showStep(step); });
    connect(m_model, &OnboardingModel::changed, this, &OnboardingView::refresh);
    showStep(m_model->currentStep());
    refresh();
}

OnboardingView::~OnboardingView() {
    // The pages and the bar hold on to the model: they go first.
    delete m_frame;
    m_frame = nullptr;
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_model->start();
}

void OnboardingView::showStep(int step) {
    delete m_page;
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
    m_page->show();
    qCDebug(lcOnboardingView) << "showing step" << step;
}

void OnboardingView::refresh() {
    m_dots->setStep(m_model->currentStep(), OnboardingColors::text(m_model->stepHue(), palette()));
    m_badge->refresh();
    placeBadge();
    update();
}

void OnboardingView::placeBadge() {
    m_badge->move(kCornerMargin, kHeight - kCornerMargin - m_badge->height());
    m_badge->raise();
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBadge();
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_model->services().probes.animationsEnabled()) {
        return;
    }
    const QColor colour = OnboardingColors::text(m_model->stepHue(), palette());
    const QPointF centre = QRectF(m_frame->geometry()).center();
    const double phase = 0.0;
    painter.setPen(Qt::NoPen);
    paintOrb(painter, centre + QPointF(40 * phase - 20, 15 - 30 * phase), kOrb1Diameter, colour, kOrb1Opacity);
    paintOrb(painter, centre + QPointF(100 - 50 * phase, 50 + 40 * phase), kOrb2Diameter, colour, kOrb2Opacity);
}
