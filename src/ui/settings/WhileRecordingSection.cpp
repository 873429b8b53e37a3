#include "ui/settings/WhileRecordingSection.h"

#include "audio/MediaController.h"
#include "audio/PlaybackController.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/SettingBinding.h"
#include "ui/settings/SettingsToggleRow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kPauseSliderMaxWidth = 250;
constexpr int kPauseDelayTextWidth = 50;
}  // namespace

WhileRecordingSection::WhileRecordingSection(MediaController& media, PlaybackController& playback, QWidget* parent)
    : SettingsSection(QString(), QStringLiteral("While Recording"), QStringLiteral("speaker.slash"),
                      QStringLiteral("Control system audio and media during voice capture"), parent),
      m_media(media),
      m_playback(playback) {
    m_mute = new SettingsToggleRow(
        QStringLiteral("Mute System Audio While Recording"),
        QStringLiteral("Mute your computer's audio output during recording so it doesn't interfere with your voice"));
    m_mute->setObjectName(QString::fromLatin1(MediaController::kSystemMuteEnabledKey));
    SettingBinding::bindCheckBox(
        m_mute->checkBox(), &media, &MediaController::isSystemMuteEnabledChanged,
        [&media] { return media.isSystemMuteEnabled(); }, [&media](bool on) { media.setSystemMuteEnabled(on); });
    content()->addWidget(m_mute);

    m_pause = new SettingsToggleRow(QStringLiteral("Pause Media Playback While Recording"),
                                    QStringLiteral("Automatically pause music and other media when you start "
                                                   "recording, and resume when you stop"));
    m_pause->setObjectName(QString::fromLatin1(PlaybackController::kPauseMediaEnabledKey));
    SettingBinding::bindCheckBox(
        m_pause->checkBox(), &playback, &PlaybackController::isPauseMediaEnabledChanged,
        [&playback] { return playback.isPauseMediaEnabled(); },
        [&playback](bool on) { playback.setPauseMediaEnabled(on); });
    content()->addWidget(m_pause);

    m_delayBlock = new QWidget;
    auto* delay = new QVBoxLayout(m_delayBlock);
    delay->setContentsMargins(0, 0, 0, 0);
    delay->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(
        new TextLabel(QStringLiteral("Resumption Delay:"), TextStyle::headline, QVColors::Tone::primary, m_delayBlock));
    m_delaySlider = new QSlider(Qt::Horizontal, m_delayBlock);
    m_delaySlider->setObjectName(QString::fromLatin1(MediaController::kAudioResumptionDelayKey));
    m_delaySlider->setAccessibleName(QStringLiteral("Resumption Delay"));
    m_delaySlider->setRange(0, kDelaySteps);
    m_delaySlider->setPageStep(1);
    m_delaySlider->setMaximumWidth(kPauseSliderMaxWidth);
    row->addWidget(m_delaySlider, 1);
    m_delayText = new TextLabel(QString(), TextStyle::body, QVColors::Tone::secondary, m_delayBlock);
    m_delayText->setSystemFont(13, QFont::Normal, FontDesign::monospaced);
    m_delayText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_delayText->setFixedWidth(kPauseDelayTextWidth);
    row->addWidget(m_delayText);
    row->addStretch();
    delay->addLayout(row);
    auto* explanation = new TextLabel(QStringLiteral("How long to wait after recording stops before restoring audio"),
                                      TextStyle::caption, QVColors::Tone::secondary, m_delayBlock);
    explanation->setContentsMargins(SettingsToggleRow::kExplanationIndent, 0, 0, 0);
    explanation->setWordWrap(true);
    delay->addWidget(explanation);
    content()->addWidget(m_delayBlock);
    connect(m_delaySlider, &QSlider::valueChanged, this,
            [this](int steps) { m_media.setAudioResumptionDelay(static_cast<double>(steps) / kDelayStepsPerSecond); });

    connect(&media, &MediaController::audioResumptionDelayChanged, this, &WhileRecordingSection::showDelay);
    connect(&media, &MediaController::isSystemMuteEnabledChanged, this, &WhileRecordingSection::showDelay);
    connect(&playback, &PlaybackController::isPauseMediaEnabledChanged, this, &WhileRecordingSection::showDelay);
    showDelay();
}

void WhileRecordingSection::showDelay() {
    m_delayBlock->setVisible(m_media.isSystemMuteEnabled() || m_playback.isPauseMediaEnabled());
    const double seconds = m_media.audioResumptionDelay();
    {
        const QSignalBlocker quiet(m_delaySlider);
        m_delaySlider->setValue(static_cast<int>(std::lround(seconds * kDelayStepsPerSecond)));
    }
    m_delayText->setText(QString::asprintf("%.2fs", seconds));
}
