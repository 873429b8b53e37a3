#pragma once

#include <QWidget>

class AudioDeviceManager;
class QAbstractButton;
class QSlider;
class TextLabel;
class UserDefaults;
struct AudioPaneServices;

// The input level of the microphone recordings use: its volume as the desktop's mixer shows it, a
// warning while that is below the user's threshold, the threshold itself (0 turns the warning off), and
// a way to the desktop's sound settings for a live meter. A microphone without a settable volume shows
// only the title and the way out.
class InputLevelBlock : public QWidget {
    Q_OBJECT

public:
    // Volume steps of the slider: fine enough that any mixer percentage can be set.
    static constexpr int kVolumeSteps = 1000;
    // The threshold moves in steps of 5 %.
    static constexpr int kThresholdSteps = 20;

    InputLevelBlock(AudioPaneServices& services, UserDefaults& defaults, QWidget* parent = nullptr);

    // The stored threshold, the default while none is stored.
    double threshold() const;

    QSlider* volumeSlider() const { return m_volumeSlider; }
    TextLabel* volumeText() const { return m_volumeText; }
    QWidget* volumeRow() const { return m_volumeRow; }
    QWidget* warningRow() const { return m_warningRow; }
    QWidget* thresholdRow() const { return m_thresholdRow; }
    QSlider* thresholdSlider() const { return m_thresholdSlider; }
    TextLabel* thresholdText() const { return m_thresholdText; }
    QAbstractButton* soundSettingsLink() const { return m_soundSettings; }

    // "Off" for 0, else the rounded percentage.
    static QString thresholdLabel(double threshold);
    // Whether a volume of `volume` warns under `threshold`: strictly below, and never when it is off.
    static bool warns(double volume, double threshold);

private:
    void showVolume();
    void showThreshold();

    AudioDeviceManager& m_devices;
    UserDefaults& m_defaults;
    QWidget* m_volumeRow;
    QSlider* m_volumeSlider;
    TextLabel* m_volumeText;
    QWidget* m_warningRow;
    QWidget* m_thresholdRow;
    QSlider* m_thresholdSlider;
    TextLabel* m_thresholdText;
    QAbstractButton* m_soundSettings;
};
