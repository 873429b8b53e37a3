/*
 * Draws a small plate that reports a model's download while the user is on other steps: a ring and
 * a counting percentage while it runs, a warning with Retry when it failed. refresh reads the
 * model and its installer, sets the widgets for one of these two states, and then passes the
 * answer of isCalledFor to the transition that brings the badge in or out. The buttons call the
 * model directly. The constructor subscribes to no change of the model, so refresh has to be
 * called after one.
 */
#include "ui/onboarding/BackgroundDownloadBadge.h"

#include "ui/common/CountingFigure.h"
#include "ui/common/QVColors.h"
#include "ui/common/ScaleFadeTransition.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/CapsuleActionButton.h"
#include "ui/onboarding/DefaultModelInstaller.h"
#include "ui/onboarding/DownloadRing.h"
#include "ui/onboarding/Motion.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/settings/PlainTextButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Its number at the caption's size, the smallest text the wizard sets.
constexpr int kRing = 30;
constexpr double kStroke = 3;
constexpr int kNumberPixels = 11;
constexpr int kBackgroundDownloadBadgeTitlePixels = 11;
constexpr int kPercentPixels = 11;
constexpr int kWarningPixels = 20;
constexpr double kBackgroundDownloadBadgeRadius = 10;
constexpr double kPlateOpacity = 0.85;
constexpr double kBackgroundDownloadBadgeEdgeOpacity = 0.1;
constexpr double kComingScale = 0.8;
constexpr int kBadgeActionSpacing = 12;
constexpr int kBadgePadX = 12;
constexpr int kBadgePadY = 3;
}  // namespace

BackgroundDownloadBadge::BackgroundDownloadBadge(OnboardingModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("backgroundDownloadBadge"));
    auto* row = new QHBoxLayout(this);
    // No taller than Continue beside it, so that the bar keeps its height and the page its room.
    row->setContentsMargins(TextStyles::scaled(kBadgePadX), TextStyles::scaled(kBadgePadY),
                            TextStyles::scaled(kBadgePadX), TextStyles::scaled(kBadgePadY));
    row->setSpacing(TextStyles::scaled(8));
    // The ring shows no number of its own, since the line of text beside it gives the percentage.
    m_ring = new DownloadRing(DownloadRing::Look{.side = kRing,
                                                 .stroke = kStroke,
                                                 .numberPixels = kNumberPixels,
                                                 .percentSign = false,
                                                 .showsNumber = false},
                              model.services().clock, model.animates(), this);
    row->addWidget(m_ring);
    // Ring and warning are neighbours in the row, but refresh shows just one of them, and a hidden
    // widget takes no room in a layout, so they appear in the same place.
    m_warning = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), kWarningPixels, this);
    OnboardingColors::tint(m_warning, QVColors::Hue::orange);
    row->addWidget(m_warning);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new TextLabel(QStringLiteral("Preparing model…"), TextStyle::caption, QVColors::Tone::secondary, this);
    m_title->setSystemFont(kBackgroundDownloadBadgeTitlePixels, QFont::Medium);
    texts->addWidget(m_title);
    m_percent = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::secondary, this);
    // In the secondary tone, not the tertiary: at this size a thin figure in the quieter tone read under 4.5:1.
    m_percent->setSystemFont(kPercentPixels, QFont::Normal, FontDesign::monospaced);
    texts->addWidget(m_percent);
    // A container of its own lets refresh take the whole line away, stretch included, when there
    // is nothing to choose.
    m_actions = new QWidget(this);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(kBadgeActionSpacing);
    const auto accent = [](const QPalette& palette) { return QVColors::accentForeground(palette); };
    m_choices = new PlainTextButton(QStringLiteral("Other Models"), TextStyle::caption, accent, QString(), m_actions);
    m_choices->setObjectName(QStringLiteral("cornerChoices"));
    // Connected straight to the model: a click changes nothing in the badge until the next
    // refresh.
    connect(m_choices, &QAbstractButton::clicked, &model, &OnboardingModel::showModelChoices);
    actions->addWidget(m_choices);
    actions->addStretch(1);
    texts->addWidget(m_actions);
    row->addLayout(texts);
    // The one way to recover, a button of the model step's own look beside what failed, not a word of
    // small print under it; as tall as the badge lets it be beside Continue.
    m_retry = new CapsuleActionButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Retry"),
                                      CapsuleActionButton::compact(), this);
    m_retry->setObjectName(QStringLiteral("cornerRetry"));
    connect(m_retry, &QAbstractButton::clicked, &model, &OnboardingModel::retryDownload);
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    // The line counts with the ring's number.
    m_percentFigure = new CountingFigure(
        model.services().clock, model.animates(), m_percent,
        [](double shown) { return QString::number(std::lround(shown)) + QStringLiteral("%"); },
        DownloadRing::kCountSeconds);
    // Each step of the count arrives as finished text, rounded to a whole number: 41.6 reads 42%.
    connect(m_percentFigure, &CountingFigure::textChanged, m_percent, &TextLabel::setText);
    // The badge comes in from 0.8 of its size, anchored at its bottom left corner, and uses the
    // same fade for coming and going.
    m_transition = new ScaleFadeTransition(this, model.services().clock, model.animates(),
                                           ScaleFadeTransition::Look{.fromScale = kComingScale,
                                                                     .anchor = Qt::AlignLeft | Qt::AlignBottom,
                                                                     .in = Motion::fade(),
                                                                     .inSpring = std::nullopt,
                                                                     .out = Motion::fade()});
    // Needs the widgets, the figure and the transition made above, and gives the badge its first
    // state.
    refresh();
}

// An error alone is not a failure to show: a running download, a retry, a finished installation or
// another usable model each outweigh it, even while the installer still holds the error.
bool BackgroundDownloadBadge::showsFailure(const OnboardingModel& model) {
    const DefaultModelInstaller& installer = model.installer();
    // A retry shows its try for a moment even where it fails at once.
    return installer.error() && !installer.isDownloading() && !model.isRetrying() && !installer.isComplete() &&
           !model.hasUsableModel();
}

// Decides by precedence: first the steps that show the download themselves, then activity, then
// failure. On the welcome step, for example, a running download calls for the badge and a failed
// one does not.
bool BackgroundDownloadBadge::isCalledFor(const OnboardingModel& model) {
    const int step = model.currentStep();
    if (step == OnboardingModel::model || (step == OnboardingModel::tryItOut && model.showsMissingModel())) {
        return false;  // the step shows it all, and the ways to a model with it
    }
    const DefaultModelInstaller& installer = model.installer();
    // A retry counts as activity even while the installer reports no download, so the badge stays
    // through a try that has not begun or has already failed.
    if ((installer.isDownloading() || model.isRetrying()) && !installer.isComplete()) {
        return true;
    }
    // The welcome asks nothing of the user yet: a failure waits for the next step.
    return step != OnboardingModel::welcome && showsFailure(model);
}

void BackgroundDownloadBadge::refresh() {
    const bool failed = showsFailure(m_model);
    // A failure counts as 0 whatever the installer still reports, which empties the ring and
    // clears the figure while both are out of sight.
    const double progress = failed ? 0.0 : m_model.installer().progress();
    m_ring->setVisible(!failed);
    m_warning->setVisible(failed);
    m_ring->setProgress(progress);
    if (progress <= 0) {
        // Zero is not counted down to: the figure is cleared, and its line is hidden below.
        m_percentFigure->clear();
    } else {
        m_percentFigure->setValue(DownloadRing::percent(progress));
    }
    m_title->setText(failed ? failedTitle : QStringLiteral("Preparing model…"));
    m_percent->setVisible(!failed && progress > 0);
    // Steps are compared by number, so a failure shown on a step before the model step offers
    // Retry alone.
    const bool choices = failed && m_model.currentStep() > OnboardingModel::model;
    m_retry->setVisible(failed);
    m_actions->setVisible(choices);
    m_choices->setVisible(choices);
    // Follows the changes of text and visibility, which decide the size, and precedes the
    // transition, so that the badge starts to move at its new size.
    adjustSize();
    m_transition->setShown(isCalledFor(m_model));
}

bool BackgroundDownloadBadge::isShown() const {
    return m_transition->isShown();
}

// Three animations run independently here, and the badge is at rest only when the transition, the
// ring and the count have all ended.
bool BackgroundDownloadBadge::isMoving() const {
    return m_transition->isMoving() || m_ring->isMoving() || m_percentFigure->isCounting();
}

void BackgroundDownloadBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At 0.85 the plate is slightly translucent and lets a little of what lies behind it through.
    painter.setBrush(QVColors::withAlpha(palette().color(QPalette::Base), kPlateOpacity));
    painter.setPen(QPen(
        QVColors::withAlpha(QVColors::tone(QVColors::Tone::primary, palette()), kBackgroundDownloadBadgeEdgeOpacity),
        1));
    // Drawn half a pixel in, the 1-pixel line covers whole pixels and is not cut off at the
    // widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBackgroundDownloadBadgeRadius,
                            kBackgroundDownloadBadgeRadius);
}
