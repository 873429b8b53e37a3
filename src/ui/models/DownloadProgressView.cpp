#include "ui/models/DownloadProgressView.h"

#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/models/ModelButton.h"
#include "ui/models/ProgressTrack.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

DownloadProgressView::DownloadProgressView(const QString& modelName, const QString& displayName, bool hasEncoderPart,
                                           std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_modelName(modelName), m_displayName(displayName), m_hasEncoderPart(hasEncoderPart) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);

    m_phase = new TextLabel(QString(), TextStyle::callout, QVColors::Tone::secondary, this);
    m_phase->setSystemFont(12, QFont::Medium);
    column->addWidget(m_phase);

    m_track = new ProgressTrack(this);
    column->addWidget(m_track);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    m_percent = new TextLabel(QString(), TextStyle::subheadline, QVColors::Tone::secondary, this);
    m_percent->setSystemFont(11, QFont::Medium, FontDesign::monospaced);
    row->addWidget(m_percent);
    m_cancel = new ModelButton(QStringLiteral("Cancel"), QString(), TextStyles::systemFont(11, QFont::Medium),
                               ModelButton::Style::bordered, std::nullopt, this);
    m_cancel->setToolTip(QStringLiteral("Cancel download"));
    connect(m_cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
        if (onCancel) {
            onCancel();
        }
    });
    row->addWidget(m_cancel);
    column->addLayout(row);

    setDownloadProgress({});
}

void DownloadProgressView::setDownloadProgress(const QMap<QString, double>& downloadProgress) {
    m_figures = DownloadProgressFigures::compute(m_modelName, m_displayName, downloadProgress, m_hasEncoderPart);
    m_phase->setText(m_figures.phase);
    m_percent->setText(QString::number(m_figures.percent) + QLatin1Char('%'));
    m_track->setValue(m_figures.total);
}

QString DownloadProgressView::phaseText() const {
    return m_phase->text();
}

QString DownloadProgressView::percentText() const {
    return m_percent->text();
}

double DownloadProgressView::shownFill() const {
    return m_track->shownFill();
}
