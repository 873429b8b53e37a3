#include "ui/onboarding/ModelDownloadStep.h"

#include "ui/common/AnimatedValue.h"
#include "ui/common/QVColors.h"
#include "ui/common/ScaleFadeEffect.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/CapsuleActionButton.h"
#include "ui/onboarding/CauseNote.h"
#include "ui/onboarding/CountdownNumber.h"
#include "ui/onboarding/DefaultModelInstaller.h"
#include "ui/onboarding/DownloadRing.h"
#include "ui/onboarding/FadingText.h"
#include "ui/onboarding/GradientHeadline.h"
#include "ui/onboarding/ModelChoices.h"
#include "ui/onboarding/Motion.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/StepIcon.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kModelDownloadStepSpacing = 20;
constexpr int kViewSpacing = 16;
constexpr int kFailureSpacing = 12;
constexpr int kReadyPixels = 17;
constexpr int kTipPixels = 13;
// Wider than the design's 380: this desktop's font sets the tips wider, and at 380 each broke into a narrow
// column of two lines under the wider line of the model's name.
constexpr int kTipWidth = 480;
constexpr int kCountdownCaptionPixels = 15;
constexpr int kModelStepButtonSpacing = 10;
// The size of the failed download's Retry: the ways on from this step look alike.
const CapsuleActionButton::Look kStepButtonLook = CapsuleActionButton::compact();

QVBoxLayout* centredColumn(QWidget* owner, int spacing) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignHCenter);
    return column;
}

}  // namespace

ModelDownloadStep::ModelDownloadStep(OnboardingModel& model, QWidget* parent)
    : StepPage(model, kModelDownloadStepSpacing, parent),
      // Each arrival on the page starts the badge from nothing; without animations it is simply there.
      m_completion(new AnimatedValue(model.services().clock, model.animates() ? 0.0 : 1.0, this)) {
    setObjectName(QStringLiteral("modelDownloadStep"));
    addHeader(QStringLiteral("arrow.down.circle.fill"), OnboardingModel::StepHue::blue,
              QStringLiteral("Download AI Model"));
    addBody(QString());
    m_readyView = buildReady();
    m_progressView = buildProgress();
    m_failureView = buildFailure();
    m_countdownView = buildCountdown();
    for (QWidget* view : {m_readyView, m_progressView, m_failureView, m_countdownView}) {
        column()->addWidget(view);
    }
    addActionWidget(m_failureView);
    addActionWidget(m_countdownView);
    refresh();
}

QWidget* ModelDownloadStep::buildReady() {
    auto* view = new QWidget(this);
    auto* column = centredColumn(view, kViewSpacing);
    // The header's check is the page's one mark of success; the line below it springs in to greet it.
    m_ready = new TextLabel(QStringLiteral("Model ready!"), TextStyle::body, QVColors::Tone::primary, view);
    m_ready->setSystemFont(kReadyPixels, QFont::DemiBold);
    OnboardingColors::tint(m_ready, QVColors::Hue::green);
    column->addWidget(m_ready, 0, Qt::AlignHCenter);
    // The line grows through an effect only while it grows, and grows only once the page has arrived: the
    // page slides through an effect of its own. Before its spring it keeps its room, out of sight.
    m_ready->setSizePolicy([policy = m_ready->sizePolicy()]() mutable {
        policy.setRetainSizeWhenHidden(true);
        return policy;
    }());
    const auto scaleReady = [this] {
        const bool moving = m_completion->isMoving();
        const double scale = m_completion->value();
        m_ready->setVisible(moving || scale > 0.0);
        if (!moving) {
            m_ready->setGraphicsEffect(nullptr);
            m_badgeScale = nullptr;
            return;
        }
        if (m_badgeScale == nullptr) {
            m_badgeScale = new ScaleFadeEffect(m_ready);
            m_ready->setGraphicsEffect(m_badgeScale);
        }
        m_badgeScale->setScaleAndOpacity(scale, 1.0);
    };
    connect(m_completion, &AnimatedValue::valueChanged, this, scaleReady);
    scaleReady();
    return view;
}

QWidget* ModelDownloadStep::buildProgress() {
    auto* view = new QWidget(this);
    auto* column = centredColumn(view, kViewSpacing);
    m_ring = new DownloadRing(DownloadRing::Look{}, model().services().clock, model().animates(), view);
    column->addWidget(m_ring, 0, Qt::AlignHCenter);
    // The secondary tone: at the caption's size the tertiary one's strokes read under 4.5:1 on the step's orbs.
    column->addWidget(
        new TextLabel(QStringLiteral("Downloading model..."), TextStyle::caption, QVColors::Tone::secondary, view), 0,
        Qt::AlignHCenter);
    m_tip = new FadingText(model().services().clock, model().animates(), view);
    m_tip->setFont(TextStyles::systemFont(kTipPixels));
    m_tip->setFixedWidth(TextStyles::scaled(kTipWidth));
    column->addWidget(m_tip, 0, Qt::AlignHCenter);
    // The only way to stop a download of hundreds of megabytes: a button as easy to find as Retry, not the
    // design's faint caption.
    m_cancel =
        new CapsuleActionButton(QStringLiteral("xmark.circle.fill"), QStringLiteral("Cancel"), kStepButtonLook, view);
    m_cancel->setObjectName(QStringLiteral("cancelDownload"));
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { model().cancelDownload(); });
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    return view;
}

QWidget* ModelDownloadStep::buildFailure() {
    auto* view = new QWidget(this);
    auto* column = centredColumn(view, kFailureSpacing);
    // That it failed leads, large; why, and what to do, follows.
    m_failure = new CauseNote(view);
    m_failure->setCause(QStringLiteral("Download failed"));
    column->addWidget(m_failure);
    m_retried = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::tertiary, view);
    m_retried->setAlignment(Qt::AlignCenter);
    column->addWidget(m_retried);
    m_choices = new ModelChoices(model(), view);
    // Retry is what this page offers; the other choices and Continue are the ways round it.
    m_choices->setRetryLeads(true);
    column->addWidget(m_choices);
    return view;
}

QWidget* ModelDownloadStep::buildCountdown() {
    auto* view = new QWidget(this);
    auto* column = centredColumn(view, kModelDownloadStepSpacing);
    m_countdown = new CountdownNumber(model().services().clock, model().animates(), view);
    column->addWidget(m_countdown, 0, Qt::AlignHCenter);
    m_countdownCaption = new TextLabel(QStringLiteral("Auto-installing default model..."), TextStyle::body,
                                       QVColors::Tone::secondary, view);
    m_countdownCaption->setSystemFont(kCountdownCaptionPixels, QFont::DemiBold);
    column->addWidget(m_countdownCaption, 0, Qt::AlignHCenter);
    // After a Cancel nothing counts down: the page says what happened, and the download is one press away.
    m_cancelled =
        new TextLabel(QStringLiteral("Download cancelled."), TextStyle::body, QVColors::Tone::secondary, view);
    m_cancelled->setSystemFont(kCountdownCaptionPixels, QFont::DemiBold);
    column->addWidget(m_cancelled, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(kModelStepButtonSpacing);
    const auto recommended = DefaultModelInstaller::recommendedModel();
    // Alone on its row, the full size of the wizard's other lead buttons ("Open Sound Settings").
    m_download = new CapsuleActionButton(
        QStringLiteral("arrow.down.circle"),
        recommended ? QStringLiteral("Download %1").arg(recommended->displayName) : QStringLiteral("Download"), view);
    m_download->setObjectName(QStringLiteral("downloadModel"));
    // After a Cancel the download is what the page offers; Continue is the way on without it.
    m_download->setFilled(true);
    connect(m_download, &QAbstractButton::clicked, this, [this] { model().downloadAgain(); });
    row->addWidget(m_download);
    m_skip = new CapsuleActionButton(QStringLiteral("chevron.right"), QStringLiteral("Skip"), kStepButtonLook, view);
    m_skip->setObjectName(QStringLiteral("skipModel"));
    connect(m_skip, &QAbstractButton::clicked, this, [this] { model().skipModel(); });
    row->addWidget(m_skip);
    column->addLayout(row);
    column->setAlignment(row, Qt::AlignHCenter);
    return view;
}

TextLabel* ModelDownloadStep::errorLabel() const {
    return m_failure->remedyLabel();
}

CapsuleActionButton* ModelDownloadStep::retryButton() const {
    return m_choices->retryButton();
}

double ModelDownloadStep::completionScale() const {
    return m_completion->value();
}

bool ModelDownloadStep::isMoving() const {
    return StepPage::isMoving() || m_completion->isMoving() || m_tip->isFading() || m_countdown->isRolling() ||
           m_ring->isMoving();
}

void ModelDownloadStep::bounceReadyBadge() {
    if (m_view == View::ready && isVisible() && graphicsEffect() == nullptr && m_completion->value() == 0.0 &&
        !m_completion->isMoving()) {
        m_completion->animate(1.0, Motion::springBouncy());
    }
}

void ModelDownloadStep::arrived() {
    bounceReadyBadge();
}

void ModelDownloadStep::leaving() {
    StepPage::leaving();
    m_completion->finish();
}

void ModelDownloadStep::showEvent(QShowEvent* event) {
    StepPage::showEvent(event);
    bounceReadyBadge();
}

void ModelDownloadStep::hideEvent(QHideEvent* event) {
    StepPage::hideEvent(event);
    // Nothing moves unseen: a bounce under way ends where it would have.
    m_completion->finish();
}

void ModelDownloadStep::refresh() {
    const DefaultModelInstaller& installer = model().installer();
    const bool complete = model().modelReady();
    if (complete) {
        m_view = View::ready;
    } else if (installer.isDownloading() || model().isRetrying()) {
        m_view = View::progress;
    } else if (installer.error()) {
        m_view = View::failure;
    } else if (model().downloadCancelled()) {
        m_view = View::cancelled;
    } else {
        m_view = View::countdown;
    }
    m_readyView->setVisible(m_view == View::ready);
    m_progressView->setVisible(m_view == View::progress);
    m_failureView->setVisible(m_view == View::failure);
    m_countdownView->setVisible(m_view == View::countdown || m_view == View::cancelled);
    m_countdown->setVisible(m_view == View::countdown);
    m_countdownCaption->setVisible(m_view == View::countdown);
    m_cancelled->setVisible(m_view == View::cancelled);
    m_download->setVisible(m_view == View::cancelled);
    // The countdown's Skip stops what is about to start; after a Cancel nothing is, and Continue moves on.
    m_skip->setVisible(m_view == View::countdown);

    // Once the model is here the header says so: a green check in place of the download's arrow, and the
    // page's only one.
    if (complete) {
        setIconSymbol(QStringLiteral("checkmark.circle.fill"), OnboardingModel::StepHue::green);
    } else {
        setIconSymbol(QStringLiteral("arrow.down.circle.fill"), OnboardingModel::StepHue::blue);
    }
    // A model chosen instead of the download was not downloaded: the headline does not say it was.
    headline()->setText(installer.isComplete() ? QStringLiteral("AI Model Downloaded")
                        : complete             ? QStringLiteral("AI Model Ready")
                                               : QStringLiteral("Download AI Model"));
    // "No internet needed" is true of the model once it is here, not of the download that brings it: it is
    // said on the ready view only, and the download's views name the model alone.
    if (complete) {
        // The models are on the Models page, not in Settings: the pointer names the page they are on.
        body()->setText(offlineLine + QStringLiteral("<br><b>%1</b> is ready to go.<br>You can switch models anytime "
                                                     "on the Models page.")
                                          .arg(model().readyModelName().toHtmlEscaped()));
        body()->show();
    } else if (const auto recommended = DefaultModelInstaller::recommendedModel()) {
        body()->setText(QStringLiteral("<b>%1</b> (%2) - fast and accurate.")
                            .arg(recommended->displayName.toHtmlEscaped(), recommended->size.toHtmlEscaped()));
        body()->show();
    } else {
        body()->hide();
    }
    // A line that wraps breaks into even lines, not a full line and a word left alone ("needed.").
    body()->setBalancedWrap(true);
    m_ring->setProgress(installer.progress());
    m_tip->setText(model().currentTip());
    m_failure->setRemedy(installer.error().value_or(QString()));
    const std::optional<QDateTime>& retried = model().lastRetry();
    m_retried->setText(retried ? QStringLiteral("Tried again at %1.").arg(retried->toString(QStringLiteral("HH:mm:ss")))
                               : QString());
    m_retried->setVisible(retried.has_value());
    m_cancel->setVisible(installer.isDownloading());
    m_choices->refresh();
    m_countdown->setText(QString::number(model().countdownSeconds()));
    bounceReadyBadge();
}
