#include "ui/onboarding/BackgroundDownloadBadge.h"

#include "ui/common/CountingFigure.h"
#include "ui/common/QVColors.h"
#include "ui/common/ScaleFadeTransition.h"
#include "ui/common/TextLabel.h"
#include "ui/onboarding/DefaultModelInstaller.h"
#include "ui/onboarding/DownloadRing.h"
#include "ui/onboarding/Motion.h"
#include "ui/onboarding/OnboardingModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kRing = 28;
constexpr double kStroke = 3;
constexpr int kNumberPixels = 9;
constexpr int kTitlePixels = 11;
constexpr int kPercentPixels = 10;
constexpr double kRadius = 10;
constexpr double kPlateOpacity = 0.85;
constexpr double kEdgeOpacity = 0.1;
constexpr double kComingScale = 0.8;
}  // namespace

BackgroundDownloadBadge::BackgroundDownloadBadge(OnboardingModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("backgroundDownloadBadge"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_ring = new DownloadRing(
        DownloadRing::Look{.side = kRing, .stroke = kStroke, .numberPixels = kNumberPixels, .percentSign = false},
        model.services().clock, model.animates(), this);
    row->addWidget(m_ring);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title =
        new TextLabel(QStringLiteral("Preparing model…"), TextStyle::caption, QVColors::Tone::secondary, this);
    title->setSystemFont(kTitlePixels, QFont::Medium);
    texts->addWidget(title);
    m_percent = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::tertiary, this);
    m_percent->setSystemFont(kPercentPixels, QFont::Normal, FontDesign::monospaced);
    texts->addWidget(m_percent);
    row->addLayout(texts);
    // The line counts with the ring's number.
    m_percentFigure = new CountingFigure(
        model.services().clock, model.animates(), m_percent,
        [](double shown) { return QString::number(std::lround(shown)) + QStringLiteral("%"); },
        DownloadRing::kCountSeconds);
    connect(m_percentFigure, &CountingFigure::textChanged, m_percent, &TextLabel::setText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_transition = new ScaleFadeTransition(this, model.services().clock, model.animates(),
                                           ScaleFadeTransition::Look{.fromScale = kComingScale,
                                                                     .anchor = Qt::AlignLeft | Qt::AlignBottom,
                                                                     .in = Motion::fade(),
                                                                     .inSpring = std::nullopt,
                                                                     .out = Motion::fade()});
    refresh();
}

bool BackgroundDownloadBadge::isCalledFor(const OnboardingModel& model) {
    return model.installer().isDownloading() && !model.installer().isComplete() &&
           model.currentStep() != OnboardingModel::model;
}

void BackgroundDownloadBadge::refresh() {
    const double progress = m_model.installer().progress();
    m_ring->setProgress(progress);
    if (progress <= 0) {
        m_percentFigure->clear();
    } else {
        m_percentFigure->setValue(DownloadRing::percent(progress));
    }
    m_percent->setVisible(progress > 0);
    adjustSize();
    m_transition->setShown(isCalledFor(m_model));
}

bool BackgroundDownloadBadge::isShown() const {
    return m_transition->isShown();
}

bool BackgroundDownloadBadge::isMoving() const {
    return m_transition->isMoving() || m_ring->isMoving() || m_percentFigure->isCounting();
}

void BackgroundDownloadBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QVColors::withAlpha(palette().color(QPalette::Base), kPlateOpacity));
    painter.setPen(QPen(QVColors::withAlpha(QVColors::tone(QVColors::Tone::primary, palette()), kEdgeOpacity), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}
