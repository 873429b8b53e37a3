#include "ui/onboarding/BackgroundDownloadBadge.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/onboarding/DefaultModelInstaller.h"
#include "ui/onboarding/DownloadRing.h"
#include "ui/onboarding/OnboardingModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kRing = 28;
constexpr double kStroke = 3;
constexpr int kNumberPixels = 9;
constexpr int kTitlePixels = 11;
constexpr int kPercentPixels = 10;
constexpr double kRadius = 10;
constexpr double kPlateOpacity = 0.85;
constexpr double kEdgeOpacity = 0.1;
}  // namespace

BackgroundDownloadBadge::BackgroundDownloadBadge(OnboardingModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("backgroundDownloadBadge"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_ring = new DownloadRing(DownloadRing::Look{.side = kRing, .stroke = kStroke, .numberPixels = kNumberPixels,
                                                 .percentSign = false},
                              this);
    row->addWidget(m_ring);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = new TextLabel(QStringLiteral("Preparing model…"), TextStyle::caption, QVColors::Tone::secondary, this);
    title->setSystemFont(kTitlePixels, QFont::Medium);
    texts->addWidget(title);
    m_percent = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::tertiary, this);
    m_percent->setSystemFont(kPercentPixels, QFont::Normal, FontDesign::monospaced);
    texts->addWidget(m_percent);
    row->addLayout(texts);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

bool BackgroundDownloadBadge::isCalledFor(const OnboardingModel& model) {
    return model.installer().isDownloading() && !model.installer().isComplete() &&
           model.currentStep() != OnboardingModel::model;
}

void BackgroundDownloadBadge::refresh() {
    const double progress = m_model.installer().progress();
    m_ring->setProgress(progress);
    m_percent->setText(QString::number(DownloadRing::percent(progress)) + QStringLiteral("%"));
    m_percent->setVisible(progress > 0);
    setVisible(isCalledFor(m_model));
    adjustSize();
}

void BackgroundDownloadBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QVColors::withAlpha(palette().color(QPalette::Base), kPlateOpacity));
    painter.setPen(QPen(QVColors::withAlpha(QVColors::tone(QVColors::Tone::primary, palette()), kEdgeOpacity), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}
