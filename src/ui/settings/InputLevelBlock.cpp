#include "ui/settings/InputLevelBlock.h"

#include "audio/AudioDeviceManager.h"
#include "platform/base/UserDefaults.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/AudioPaneServices.h"
#include "ui/settings/PercentText.h"
#include "ui/settings/PlainTextButton.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kSliderMaxWidth = 250;
constexpr int kThresholdSliderMaxWidth = 160;
constexpr int kFigureWidth = 36;

QString thresholdKey() {
    return QString::fromLatin1(AudioDeviceManager::kLowInputWarningThresholdKey);
}

TextLabel* figure(QWidget* parent) {
    auto* text = new TextLabel(QString(), TextStyle::body, QVColors::Tone::secondary, parent);
    text->setSystemFont(12, QFont::Medium, FontDesign::monospaced);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setFixedWidth(kFigureWidth);
    return text;
}

}  // namespace

InputLevelBlock::InputLevelBlock(AudioPaneServices& services, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), m_devices(services.devices), m_defaults(defaults) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new TextLabel(QStringLiteral("Input Level"), TextStyle::headline));

    m_volumeRow = new QWidget(this);
    auto* volume = new QHBoxLayout(m_volumeRow);
    volume->setContentsMargins(0, 0, 0, 0);
    volume->setSpacing(12);
    auto* mic = new SymbolView(QStringLiteral("mic"), 13, m_volumeRow);
    mic->setTone(QVColors::Tone::secondary);
    volume->addWidget(mic);
    m_volumeSlider = new QSlider(Qt::Horizontal, m_volumeRow);
    m_volumeSlider->setObjectName(QStringLiteral("inputVolume"));
    m_volumeSlider->setAccessibleName(QStringLiteral("Input level"));
    m_volumeSlider->setRange(0, kVolumeSteps);
    m_volumeSlider->setMaximumWidth(kSliderMaxWidth);
    volume->addWidget(m_volumeSlider, 1);
    m_volumeText = figure(m_volumeRow);
    volume->addWidget(m_volumeText);
    volume->addStretch();
    column->addWidget(m_volumeRow);
    // The manager writes the device and publishes the clamped value; the slider shows what it publishes.
    connect(m_volumeSlider, &QSlider::valueChanged, this, [this](int value) {
        m_devices.setInputVolume(static_cast<float>(value) / static_cast<float>(kVolumeSteps));
    });

    m_warningRow = new QWidget(this);
    auto* warning = new QHBoxLayout(m_warningRow);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->setSpacing(8);
    auto* triangle = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 13, m_warningRow);
    triangle->setColour(QVColors::hue(QVColors::Hue::orange));
    warning->addWidget(triangle, 0, Qt::AlignTop);
    auto* warningText = new TextLabel(QStringLiteral("Input level is low \u2014 quiet speech may be missed. Raise it "
                                                     "with the slider above; 100% can add background hiss."),
                                      TextStyle::caption, QVColors::Tone::primary, m_warningRow);
    warningText->setWordWrap(true);
    warning->addWidget(warningText, 1);
    column->addWidget(m_warningRow);

    m_thresholdRow = new QWidget(this);
    m_thresholdRow->setToolTip(
        QStringLiteral("Quelvox warns you when your microphone's input level drops below this. Other apps (video calls "
                       "especially) can lower it without asking. Set to Off to never warn."));
    auto* threshold = new QHBoxLayout(m_thresholdRow);
    threshold->setContentsMargins(0, 0, 0, 0);
    threshold->setSpacing(12);
    threshold->addWidget(new TextLabel(QStringLiteral("Warn when below"), TextStyle::caption, QVColors::Tone::secondary,
                                       m_thresholdRow));
    m_thresholdSlider = new QSlider(Qt::Horizontal, m_thresholdRow);
    m_thresholdSlider->setObjectName(QStringLiteral("lowInputWarning"));
    m_thresholdSlider->setAccessibleName(QStringLiteral("Warn when below"));
    m_thresholdSlider->setRange(0, kThresholdSteps);
    m_thresholdSlider->setPageStep(1);
    m_thresholdSlider->setMaximumWidth(kThresholdSliderMaxWidth);
    threshold->addWidget(m_thresholdSlider, 1);
    m_thresholdText = figure(m_thresholdRow);
    threshold->addWidget(m_thresholdText);
    threshold->addStretch();
    column->addWidget(m_thresholdRow);
    connect(m_thresholdSlider, &QSlider::valueChanged, this,
            [this](int value) { m_defaults.setDouble(thresholdKey(), static_cast<double>(value) / kThresholdSteps); });

    // The way to the desktop's own meter; where no sound settings program is installed there is no way
    // to point at, and the line is not shown.
    auto* meterLine = new QWidget(this);
    auto* meter = new QHBoxLayout(meterLine);
    meter->setContentsMargins(0, 0, 0, 0);
    meter->setSpacing(4);
    meter->addWidget(new TextLabel(QStringLiteral("See a live input meter in"), TextStyle::caption,
                                   QVColors::Tone::secondary, meterLine));
    m_soundSettings = new PlainTextButton(
        QStringLiteral("Sound Settings"), TextStyle::caption,
        [](const QPalette& palette) { return QVColors::accentForeground(palette); }, {}, meterLine);
    m_soundSettings->setObjectName(QStringLiteral("soundSettings"));
    const bool hasSoundSettings = services.hasSoundSettings && services.hasSoundSettings();
    m_soundSettings->setEnabled(hasSoundSettings);
    connect(m_soundSettings, &QAbstractButton::clicked, this, [open = services.openSoundSettings] {
        if (open) {
            open();
        }
    });
    meter->addWidget(m_soundSettings);
    meter->addStretch();
    meterLine->setVisible(hasSoundSettings);
    column->addWidget(meterLine);

    connect(&m_devices, &AudioDeviceManager::inputVolumeChanged, this, &InputLevelBlock::showVolume);
    connect(&m_devices, &AudioDeviceManager::isInputVolumeAvailableChanged, this, &InputLevelBlock::showVolume);
    m_defaults.observe(thresholdKey(), this, [this] {
        showThreshold();
        showVolume();
    });
    // Opens on the volume of the microphone in use now.
    m_devices.refreshInputVolume();
    showThreshold();
    showVolume();
}

double InputLevelBlock::threshold() const {
    return m_defaults.doubleValue(thresholdKey(),
                                  static_cast<double>(AudioDeviceManager::kDefaultLowInputWarningThreshold));
}

QString InputLevelBlock::thresholdLabel(double threshold) {
    return threshold == 0.0 ? QStringLiteral("Off") : PercentText::nearest(threshold);
}

bool InputLevelBlock::warns(double volume, double threshold) {
    return threshold > 0.0 && volume < threshold;
}

void InputLevelBlock::showVolume() {
    const bool available = m_devices.isInputVolumeAvailable();
    const double volume = static_cast<double>(m_devices.inputVolume());
    m_volumeRow->setVisible(available);
    m_thresholdRow->setVisible(available);
    m_warningRow->setVisible(available && warns(volume, threshold()));
    {
        const QSignalBlocker quiet(m_volumeSlider);
        m_volumeSlider->setValue(static_cast<int>(std::lround(volume * kVolumeSteps)));
    }
    m_volumeText->setText(PercentText::wholeDown(volume));
}

void InputLevelBlock::showThreshold() {
    const double value = threshold();
    {
        const QSignalBlocker quiet(m_thresholdSlider);
        m_thresholdSlider->setValue(static_cast<int>(std::lround(value * kThresholdSteps)));
    }
    m_thresholdText->setText(thresholdLabel(value));
}
