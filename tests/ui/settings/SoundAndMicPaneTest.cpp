#include "../../audio/SoundTestFiles.h"
#include "audio/AudioDeviceManager.h"
#include "audio/MediaController.h"
#include "audio/PlaybackController.h"
#include "audio/SoundManager.h"
#include "audio/ToastPresenter.h"
#include "platform/audio/AudioHalError.h"
#include "platform/audio/MediaRemote.h"
#include "platform/audio/OutputMute.h"
#include "support/ContrastRatio.h"
#include "support/RecordingToasts.h"
#include "ui/TestViewEnvironment.h"
#include "ui/common/Appearance.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/AudioInputView.h"
#include "ui/settings/AudioPaneServices.h"
#include "ui/settings/CueSoundRow.h"
#include "ui/settings/InputLevelBlock.h"
#include "ui/settings/MicrophoneRow.h"
#include "ui/settings/MicrophoneSection.h"
#include "ui/settings/SettingsToggleRow.h"
#include "ui/settings/SoundEffectsSection.h"
#include "ui/settings/WhileRecordingSection.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

// The Sound & Mic tab over a sound server in memory: the microphone choice in each mode, the input level
// and its warning, what a dictation does to other sound, and the cues with their imports.

namespace {

constexpr std::uint32_t kUsb = 7;
constexpr std::uint32_t kBuiltIn = 9;

class SoundAndMicPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeAudioHal& hal = m_env.hal();
        hal.sources.clear();
        hal.addSource(kUsb, QStringLiteral("alsa_input.usb-desk"), QStringLiteral("Desk Microphone"));
        hal.addSource(kBuiltIn, QStringLiteral("alsa_input.pci-internal"), QStringLiteral("Built-in Microphone"), true);
        hal.defaultSourceId = kUsb;
        m_env.devices().loadAvailableDevices();
    }

    AudioInputView& open() {
        m_view = std::make_unique<AudioInputView>(m_services, m_env.defaults(), m_env.clock());
        m_view->resize(720, 1600);
        m_view->show();
        QCoreApplication::processEvents();
        return *m_view;
    }

    MicrophoneSection& microphone() { return *m_view->microphone(); }
    InputLevelBlock& level() { return *microphone().inputLevel(); }
    SoundEffectsSection& cues() { return *m_view->soundEffects(); }
    WhileRecordingSection& whileRecording() { return *m_view->whileRecording(); }

    MicrophoneRow* row(std::uint32_t id) {
        for (MicrophoneRow* candidate : microphone().rows()) {
            if (candidate->device().id == id) {
                return candidate;
            }
        }
        return nullptr;
    }
    QList<std::uint32_t> currentRows() {
        QList<std::uint32_t> current;
        for (MicrophoneRow* candidate : microphone().rows()) {
            if (candidate->isCurrent()) {
                current << candidate->device().id;
            }
        }
        return current;
    }
    static void click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void pick(QComboBox* menu, const QString& text) {
        const int index = menu->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        menu->setCurrentIndex(index);
        Q_EMIT menu->activated(index);
        QCoreApplication::processEvents();
    }
    static void pickKey(QComboBox* menu, const QString& key) {
        const int index = menu->findData(key);
        ASSERT_GE(index, 0) << key.toStdString();
        menu->setCurrentIndex(index);
        Q_EMIT menu->activated(index);
        QCoreApplication::processEvents();
    }

    TestViewEnvironment m_env;
    OutputMute m_output{QStringLiteral("quelvox_unused_sink")};
    MediaController m_media{m_output, m_env.defaults(), m_env.clock(),
                            m_env.folder() + QStringLiteral("/muted-outputs")};
    MediaRemote m_remote;
    PlaybackController m_playback{m_remote, m_media, m_env.defaults(), m_env.clock()};
    RecordingToasts m_toasts;
    QStringList m_chosenFiles;
    bool m_hasSoundSettings = true;
    int m_soundSettingsOpened = 0;
    AudioPaneServices m_services{
        .devices = m_env.devices(),
        .sounds = m_env.sounds(),
        .media = m_media,
        .playback = m_playback,
        .toasts = m_toasts,
        .chooseSoundFiles = [this](QWidget*) { return m_chosenFiles; },
        .hasSoundSettings = [this] { return m_hasSoundSettings; },
        .openSoundSettings = [this] { ++m_soundSettingsOpened; },
    };
    std::unique_ptr<AudioInputView> m_view;
};

// Each mode as the device manager holds it: the picker's choice, the explanation, whether the rows take
// clicks, and how the microphone in use is marked.
TEST_F(SoundAndMicPaneTest, EachModeShowsItsChoiceExplanationAndMarks) {
    struct Case {
        AudioInputMode mode;
        int segment;
        const char* explanation;
        bool rowsClickable;
        bool systemDefaultCaption;
    };
    const Case cases[] = {
        {AudioInputMode::systemDefault, 0,
         "Uses your computer's system default input device. Changes when you change your system settings.", false,
         true},
        {AudioInputMode::custom, 1, "Always uses the selected device below, regardless of system default changes.",
         true, false},
        {AudioInputMode::prioritized, -1, "Uses the highest-priority available device from your prioritized list.",
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        m_env.devices().selectInputMode(c.mode);
        open();
        EXPECT_EQ(microphone().modePicker()->currentIndex(), c.segment);
        EXPECT_EQ(microphone().modeExplanation()->text(), QString::fromUtf8(c.explanation));
        ASSERT_EQ(microphone().rows().size(), 2);
        EXPECT_EQ(currentRows(), QList<std::uint32_t>{m_env.devices().getCurrentDevice()});
        for (MicrophoneRow* each : microphone().rows()) {
            EXPECT_EQ(each->isEnabled(), c.rowsClickable);
            EXPECT_EQ(each->showsSystemDefault(), c.systemDefaultCaption && each->isCurrent());
        }
    }
}

// A row that takes clicks shows where it ends as a control's edge does, at 3:1 on its card, in both
// appearances; the chosen one keeps the accent's edge.
TEST_F(SoundAndMicPaneTest, AMicrophoneRowToChooseShowsItsEdgeOnTheCard) {
    m_env.devices().selectInputMode(AudioInputMode::custom);
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        AudioInputView& view = open();
        MicrophoneRow* other = nullptr;
        for (MicrophoneRow* each : microphone().rows()) {
            if (!each->isCurrent()) {
                other = each;
            }
        }
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(other->isEnabled());
        const QImage shot = view.grab().toImage();
        const QRect area(other->mapTo(&view, QPoint(0, 0)), other->size());
        // A band across the row's left edge: the card outside it, the edge, the row inside.
        const QRect band(area.left() - 4, area.center().y() - 2, 8, 4);
        const QColor card = shot.pixelColor(imagePixels(shot, QRect(band.topLeft(), QSize(1, 1))).topLeft());
        EXPECT_GE(strongestContrastOn(shot, imagePixels(shot, band), card), 3.0) << look;
    }
    Appearance::apply(QStringLiteral("light"));
}

TEST_F(SoundAndMicPaneTest, ChoosingAMicrophoneOrAModeMovesTheMark) {
    m_env.devices().selectInputMode(AudioInputMode::systemDefault);
    open();
    EXPECT_EQ(currentRows(), QList<std::uint32_t>{kUsb}) << "the server's default";

    // A disabled row ignores the click.
    click(row(kBuiltIn));
    EXPECT_EQ(m_env.devices().inputMode(), AudioInputMode::systemDefault);

    // The server's default moves: the mark follows.
    m_env.hal().defaultSourceId = kBuiltIn;
    Q_EMIT m_env.hal().defaultSourceChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(currentRows(), QList<std::uint32_t>{kBuiltIn});

    // "Choose Specific Mic" keeps a microphone chosen; a row click then moves the mark and stores it.
    SegmentedPicker* picker = microphone().modePicker();
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->segmentRect(1).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_env.devices().inputMode(), AudioInputMode::custom);
    EXPECT_EQ(currentRows().size(), 1);
    click(row(kUsb));
    EXPECT_EQ(currentRows(), QList<std::uint32_t>{kUsb});
    EXPECT_EQ(m_env.defaults().string(QString::fromLatin1(AudioDeviceManager::kSelectedDeviceUidKey)),
              QStringLiteral("alsa_input.usb-desk"));
    EXPECT_EQ(picker->currentIndex(), 1);
}

// With no microphone there is nothing to choose and no level to show: the mode picker cannot be used, the
// input level is gone, and the list says how to bring one back; a refresh after plugging one in restores all.
TEST_F(SoundAndMicPaneTest, WithNoMicrophoneTheListSaysSoAndNothingOffersOne) {
    m_env.hal().sources.clear();
    m_env.hal().defaultSourceId.reset();
    m_env.devices().loadAvailableDevices();
    open();
    EXPECT_TRUE(microphone().emptyState()->isVisible());
    EXPECT_TRUE(microphone().rows().isEmpty());
    EXPECT_FALSE(microphone().modePicker()->isEnabled()) << "no microphone to choose";
    // Beside the resting picker: why it rests and what brings it back, not how a microphone is picked.
    EXPECT_TRUE(microphone().modeExplanation()->isVisible());
    EXPECT_TRUE(microphone().modeExplanation()->text().contains(QStringLiteral("Refresh Devices")))
        << microphone().modeExplanation()->text().toStdString();
    EXPECT_FALSE(level().isVisible()) << "no level to show";
    EXPECT_TRUE(microphone().refreshButton()->isVisible());

    // Plugged in and refreshed.
    m_env.hal().addSource(kUsb, QStringLiteral("alsa_input.usb-desk"), QStringLiteral("Desk Microphone"));
    click(microphone().refreshButton());
    EXPECT_FALSE(microphone().emptyState()->isVisible());
    EXPECT_EQ(microphone().rows().size(), 1);
    EXPECT_TRUE(microphone().modePicker()->isEnabled());
    EXPECT_FALSE(microphone().modeExplanation()->text().contains(QStringLiteral("Refresh Devices")));
    EXPECT_TRUE(level().isVisible());
}

// The percentage drops the fraction without reading one less for a value stored through a float, and the
// warning shows only strictly below a threshold that is on.
TEST_F(SoundAndMicPaneTest, InputLevelReadsAsTheMixerAndWarnsStrictlyBelowTheThreshold) {
    struct Case {
        float volume;
        std::optional<double> threshold;  // none: nothing stored
        const char* percent;
        const char* thresholdText;
        bool warns;
    };
    const Case cases[] = {
        {0.29F, std::nullopt, "29%", "50%", true}, {0.5F, 0.5, "50%", "50%", false},  {0.3F, 0.0, "30%", "Off", false},
        {0.999F, 1.0, "99%", "100%", true},        {0.1F, 0.125, "10%", "13%", true}, {0.2F, 0.05, "20%", "5%", false},
    };
    m_env.devices().selectInputMode(AudioInputMode::custom);
    m_env.devices().selectDevice(kUsb);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        const QString key = QString::fromLatin1(AudioDeviceManager::kLowInputWarningThresholdKey);
        if (c.threshold) {
            m_env.defaults().setDouble(key, *c.threshold);
        } else {
            m_env.defaults().remove(key);
        }
        m_env.hal().sources.front().volume = c.volume;
        open();
        ASSERT_TRUE(level().volumeRow()->isVisible());
        EXPECT_EQ(level().volumeText()->text(), QString::fromLatin1(c.percent));
        EXPECT_EQ(level().thresholdText()->text(), QString::fromLatin1(c.thresholdText));
        EXPECT_EQ(level().warningRow()->isVisible(), c.warns);
    }

    // Raising the volume with the slider to the threshold takes the warning away at once and sets the
    // microphone.
    m_env.defaults().setDouble(QString::fromLatin1(AudioDeviceManager::kLowInputWarningThresholdKey), 0.5);
    m_env.hal().sources.front().volume = 0.3F;
    open();
    EXPECT_TRUE(level().warningRow()->isVisible());
    level().volumeSlider()->setValue(800);
    QCoreApplication::processEvents();
    ASSERT_FALSE(m_env.hal().volumeWrites.empty());
    EXPECT_EQ(m_env.hal().volumeWrites.back().first, kUsb);
    EXPECT_FLOAT_EQ(m_env.hal().volumeWrites.back().second, 0.8F);
    EXPECT_EQ(level().volumeText()->text(), QStringLiteral("80%"));
    EXPECT_FALSE(level().warningRow()->isVisible());

    // The threshold slider stores in steps of 5 %, and a write from elsewhere moves it.
    level().thresholdSlider()->setValue(0);
    EXPECT_EQ(m_env.defaults().doubleValue(QString::fromLatin1(AudioDeviceManager::kLowInputWarningThresholdKey), -1),
              0.0);
    EXPECT_EQ(level().thresholdText()->text(), QStringLiteral("Off"));
    m_env.defaults().setDouble(QString::fromLatin1(AudioDeviceManager::kLowInputWarningThresholdKey), 0.9);
    EXPECT_EQ(level().thresholdSlider()->value(), 18);
    EXPECT_EQ(level().thresholdText()->text(), QStringLiteral("90%"));
    EXPECT_TRUE(level().warningRow()->isVisible());
}

TEST_F(SoundAndMicPaneTest, AMicrophoneWithoutASettableVolumeShowsNeitherSliderNorWarning) {
    m_env.devices().selectInputMode(AudioInputMode::custom);
    m_env.devices().selectDevice(kUsb);
    m_env.hal().sources.front().volume = 0.1F;
    m_env.hal().volumeFailures.emplace(kUsb, AudioHalError{AudioHalError::Kind::operationFailed, 0});
    open();
    EXPECT_FALSE(level().volumeRow()->isVisible());
    EXPECT_FALSE(level().warningRow()->isVisible());
    EXPECT_FALSE(level().thresholdRow()->isVisible());
    EXPECT_TRUE(level().soundSettingsLink()->isVisible());
}

// Where no sound settings program is installed, nothing points at one.
TEST_F(SoundAndMicPaneTest, TheSoundSettingsLinkOpensThemAndIsGoneWhereNoneAreInstalled) {
    open();
    ASSERT_TRUE(level().soundSettingsLink()->isEnabled());
    click(level().soundSettingsLink());
    EXPECT_EQ(m_soundSettingsOpened, 1);

    m_hasSoundSettings = false;
    open();
    EXPECT_FALSE(level().soundSettingsLink()->isEnabled());
    EXPECT_FALSE(level().soundSettingsLink()->isVisible());
    click(level().soundSettingsLink());
    EXPECT_EQ(m_soundSettingsOpened, 1);
}

// The link reads as a link on its card: the accent's text shade, at 4.5:1 in both appearances.
TEST_F(SoundAndMicPaneTest, TheSoundSettingsLinkReadsOnItsCard) {
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        AudioInputView& view = open();
        QAbstractButton* link = level().soundSettingsLink();
        ASSERT_TRUE(link->isVisible());
        const QImage shot = view.grab().toImage();
        const QRect area(link->mapTo(&view, QPoint(0, 0)), link->size());
        EXPECT_GE(strongestContrastOnSurroundings(shot, imagePixels(shot, area)), 4.5) << look;
    }
    Appearance::apply(QStringLiteral("light"));
}

TEST_F(SoundAndMicPaneTest, BehaviourSwitchesStoreFollowOutsideWritesAndShowTheDelay) {
    open();
    QCheckBox* mute = whileRecording().muteRow()->checkBox();
    QCheckBox* pause = whileRecording().pauseRow()->checkBox();
    EXPECT_TRUE(mute->isChecked()) << "on with nothing stored";
    EXPECT_TRUE(pause->isChecked());
    EXPECT_TRUE(whileRecording().delayBlock()->isVisible());
    EXPECT_EQ(whileRecording().delayText()->text(), QStringLiteral("0.50s"));

    mute->click();
    EXPECT_FALSE(m_env.defaults().boolValue(QString::fromLatin1(MediaController::kSystemMuteEnabledKey), true));
    EXPECT_TRUE(whileRecording().delayBlock()->isVisible()) << "pausing still needs it";
    pause->click();
    EXPECT_FALSE(m_env.defaults().boolValue(QString::fromLatin1(PlaybackController::kPauseMediaEnabledKey), true));
    EXPECT_FALSE(whileRecording().delayBlock()->isVisible());

    m_media.setSystemMuteEnabled(true);
    EXPECT_TRUE(mute->isChecked());
    EXPECT_TRUE(whileRecording().delayBlock()->isVisible());

    for (const auto& [steps, text, seconds] : {std::tuple{0, "0.00s", 0.0}, std::tuple{12, "3.00s", 3.0}}) {
        whileRecording().delaySlider()->setValue(steps);
        EXPECT_EQ(whileRecording().delayText()->text(), QString::fromLatin1(text));
        EXPECT_EQ(m_env.defaults().doubleValue(QString::fromLatin1(MediaController::kAudioResumptionDelayKey), -1),
                  seconds);
    }
    m_media.setAudioResumptionDelay(1.25);
    EXPECT_EQ(whileRecording().delaySlider()->value(), 5);
    EXPECT_EQ(whileRecording().delayText()->text(), QStringLiteral("1.25s"));
}

TEST_F(SoundAndMicPaneTest, CueSwitchThemeVolumeAndEachCueKeepOneAnotherInStep) {
    SoundManager& sounds = m_env.sounds();
    open();
    EXPECT_TRUE(cues().details()->isVisible());
    cues().feedbackRow()->checkBox()->click();
    EXPECT_FALSE(sounds.isSoundEnabled());
    EXPECT_FALSE(cues().details()->isVisible()) << "only the switch while off";
    sounds.setSoundEnabled(true);
    EXPECT_TRUE(cues().details()->isVisible());

    EXPECT_FALSE(cues().cueRows()->isVisible()) << "the cue choices start closed";
    click(cues().customizeToggle());
    ASSERT_TRUE(cues().cueRows()->isVisible());

    pick(cues().themeMenu(), QStringLiteral("Kalimba"));
    EXPECT_EQ(sounds.startSoundName(), QStringLiteral("bundled:kalimba-start"));
    EXPECT_EQ(sounds.stopSoundName(), QStringLiteral("bundled:kalimba-stop"));
    EXPECT_EQ(sounds.cancelSoundName(), QStringLiteral("bundled:kalimba-cancel"));
    EXPECT_EQ(cues().cueRow(0)->menu()->currentText(), QStringLiteral("Kalimba Start"));

    pickKey(cues().cueRow(0)->menu(), QStringLiteral("bundled:kalimba-cancel"));
    EXPECT_EQ(sounds.startSoundName(), QStringLiteral("bundled:kalimba-cancel"));
    EXPECT_EQ(cues().themeMenu()->currentText(), QStringLiteral("Custom"));
    pickKey(cues().cueRow(0)->menu(), QStringLiteral("bundled:kalimba-start"));
    EXPECT_EQ(cues().themeMenu()->currentText(), QStringLiteral("Kalimba"));

    pick(cues().themeMenu(), QStringLiteral("Custom"));
    EXPECT_EQ(sounds.startSoundName(), QStringLiteral("bundled:kalimba-start")) << "Custom keeps the cues";

    // A desktop sound is stored and shown by its name.
    pickKey(cues().cueRow(2)->menu(), QStringLiteral("Glass"));
    EXPECT_EQ(sounds.cancelSoundName(), QStringLiteral("Glass"));
    EXPECT_EQ(cues().cueRow(2)->menu()->currentText(), QStringLiteral("Glass"));

    for (const auto& [volume, text] :
         {std::pair{1.0F, "100%"}, std::pair{0.35F, "35%"}, std::pair{0.05F, "5%"}, std::pair{0.999F, "99%"}}) {
        sounds.setSoundVolume(volume);
        EXPECT_EQ(cues().volumeText()->text(), QString::fromLatin1(text));
    }
    cues().volumeSlider()->setValue(7);
    EXPECT_FLOAT_EQ(sounds.soundVolume(), 0.35F);
    EXPECT_EQ(cues().volumeText()->text(), QStringLiteral("35%"));
}

// The theme menu names what the three cues play, also where the stored theme says otherwise (it is not
// applied at start; a settings file edited by hand): a cue named after another theme, as Taps' "Computer
// 1", is part of the theme, and the note over the open cue rows says whose sounds they are and which one
// another theme shares.
TEST_F(SoundAndMicPaneTest, TheThemeMenuAndItsNoteNameWhatTheCuesPlay) {
    SoundManager& sounds = m_env.sounds();
    struct Case {
        const char* name;
        SoundTheme stored;
        SoundTriple cues;
        const char* shown;
        const char* note;
    };
    const char* taps = "The Taps theme\u2019s three sounds \u2014 Computer 1 is shared with the Computer theme.\n"
                       "Change one and the theme becomes Custom.";
    const char* own = "Your own choice: these three sounds match no theme.";
    const Case cases[] = {
        {"the theme's own", SoundTheme::taps, soundThemeSounds(SoundTheme::taps), "Taps", taps},
        {"another theme's three", SoundTheme::taps, soundThemeSounds(SoundTheme::kalimba), "Kalimba",
         "The Kalimba theme\u2019s three sounds.\nChange one and the theme becomes Custom."},
        {"one cue of no theme", SoundTheme::taps,
         {QStringLiteral("bundled:tap-hi"), QStringLiteral("bundled:tap-lo"), QStringLiteral("Glass")}, "Custom",
         own},
        {"Custom chosen over a theme's three", SoundTheme::custom, soundThemeSounds(SoundTheme::taps), "Custom", own},
        {"a theme named inside another's (Kalimba Tone)", SoundTheme::kalimbaTone,
         soundThemeSounds(SoundTheme::kalimbaTone), "Kalimba Tone",
         "The Kalimba Tone theme\u2019s three sounds.\nChange one and the theme becomes Custom."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.setSelectedTheme(c.stored);
        open();
        // Written behind the theme's back, as a start with disagreeing settings leaves them.
        sounds.setStartSoundName(c.cues.start);
        sounds.setStopSoundName(c.cues.stop);
        sounds.setCancelSoundName(c.cues.cancel);
        EXPECT_EQ(cues().themeMenu()->currentText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(sounds.selectedTheme(), c.stored) << "showing stores nothing";
        EXPECT_FALSE(cues().cueNote()->isVisible()) << "the note goes with the closed rows";
        click(cues().customizeToggle());
        EXPECT_TRUE(cues().cueNote()->isVisible());
        EXPECT_EQ(cues().cueNote()->text(), QString::fromUtf8(c.note));
    }
}

TEST_F(SoundAndMicPaneTest, ThePreviewPlaysTheThreeCuesHalfASecondApart) {
    open();
    m_env.soundJournal().clear();
    const auto started = [&] { return m_env.soundJournal().of(SoundJournal::Event::Kind::started).size(); };
    // Worded as each cue's own preview is.
    EXPECT_EQ(cues().themePreview()->text(), QStringLiteral("Preview"));
    click(cues().themePreview());
    EXPECT_EQ(started(), 1U);
    m_env.clock().advance(std::chrono::milliseconds(499));
    EXPECT_EQ(started(), 1U);
    m_env.clock().advance(std::chrono::milliseconds(1));
    EXPECT_EQ(started(), 2U);
    m_view.reset();  // leaving the page lets the preview finish
    m_env.clock().advance(std::chrono::milliseconds(500));
    EXPECT_EQ(started(), 3U);
}

// Every sound a cue's menu offers plays when previewed, at the cue volume: the theme sounds and the
// desktop's named sounds are ours, shipped with Quelvox, and one whose file is missing or silent would
// preview (and cue) nothing. An imported sound's Play plays its own file.
TEST_F(SoundAndMicPaneTest, EverySoundOnOfferPlaysWhenPreviewedAndAnImportPlaysItsFile) {
    SoundManager& sounds = m_env.sounds();
    sounds.setSoundVolume(0.35F);
    open();
    click(cues().customizeToggle());
    const auto peakOf = [](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return 0;
        }
        const QByteArray bytes = file.readAll();
        int peak = 0;
        for (qsizetype at = 44; at + 1 < bytes.size(); at += 2) {  // 16-bit samples after the RIFF header
            const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                          (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        return peak;
    };
    for (int cue = 0; cue < 3; ++cue) {
        QComboBox* menu = cues().cueRow(cue)->menu();
        int offered = 0;
        for (int item = 0; item < menu->count(); ++item) {
            const QString key = menu->itemData(item).toString();
            if (key.isEmpty()) {
                continue;  // a divider
            }
            SCOPED_TRACE(key.toStdString());
            ++offered;
            pickKey(menu, key);
            m_env.soundJournal().clear();
            click(cues().cueRow(cue)->previewButton());
            const auto started = m_env.soundJournal().of(SoundJournal::Event::Kind::started);
            ASSERT_EQ(started.size(), 1U) << "the preview played nothing";
            EXPECT_EQ(QFileInfo(started[0].path).completeBaseName(), key.section(QLatin1Char(':'), -1));
            EXPECT_FLOAT_EQ(started[0].volume, 0.35F);
            EXPECT_GT(peakOf(started[0].path), 1000) << "a silent file";
        }
        EXPECT_EQ(offered, 25 + 14) << "the theme sounds and the desktop's";
    }

    QTemporaryDir dir;
    const QString chime = dir.filePath(QStringLiteral("chime.wav"));
    ASSERT_TRUE(SoundTestFiles::writeTone(chime, 16000, 8000));
    m_chosenFiles = {chime};
    click(cues().importButton());
    ASSERT_NE(cues().importedRow(QStringLiteral("custom:chime.wav")), nullptr);
    const QString stopCue = sounds.stopSoundName();
    m_env.soundJournal().clear();
    click(cues().importedRow(QStringLiteral("custom:chime.wav"))->findChild<QPushButton*>(QStringLiteral("play")));
    ASSERT_EQ(m_env.soundJournal().started().size(), 1U);
    EXPECT_EQ(QFileInfo(m_env.soundJournal().started()[0]).fileName(), QStringLiteral("chime.wav"));
    EXPECT_EQ(sounds.stopSoundName(), stopCue) << "playing chooses nothing";
}

// Each chosen file is imported on its own: one too long and one that is no sound are refused with their
// notes on screen, the rest is imported; a second import of the same name keeps one entry; deleting a
// sound a cue uses puts that cue back on its default.
TEST_F(SoundAndMicPaneTest, ImportsRefuseWhatCannotBeACueAndDeletesResetTheCue) {
    SoundManager& sounds = m_env.sounds();
    QTemporaryDir dir;
    const QString exact = dir.filePath(QStringLiteral("chime.wav"));
    const QString tooLong = dir.filePath(QStringLiteral("long.wav"));
    const QString text = dir.filePath(QStringLiteral("notes.wav"));
    ASSERT_TRUE(SoundTestFiles::writeTone(exact, 16000, 48000));
    ASSERT_TRUE(SoundTestFiles::writeTone(tooLong, 16000, 48160));
    ASSERT_TRUE(SoundTestFiles::writeBytes(text, QByteArrayLiteral("not a sound at all")));
    open();
    EXPECT_FALSE(cues().importedList()->isVisible());
    EXPECT_LT(cues().cueRow(1)->menu()->findText(QStringLiteral("chime")), 0);

    m_chosenFiles = {tooLong, exact, text};
    click(cues().importButton());
    EXPECT_EQ(sounds.customSoundNames(), QStringList{QStringLiteral("custom:chime.wav")});
    ASSERT_EQ(m_toasts.shown.size(), 2);
    EXPECT_EQ(m_toasts.shown[0].message, QStringLiteral("Sound too long (max 3 seconds)"));
    EXPECT_TRUE(m_toasts.shown[1].message.startsWith(QStringLiteral("Invalid audio file: ")));
    EXPECT_TRUE(cues().importedList()->isVisible());
    ASSERT_NE(cues().importedRow(QStringLiteral("custom:chime.wav")), nullptr);
    EXPECT_GE(cues().cueRow(1)->menu()->findText(QStringLiteral("chime")), 0) << "offered for every cue";

    m_chosenFiles = {exact};
    click(cues().importButton());
    EXPECT_EQ(sounds.customSoundNames(), QStringList{QStringLiteral("custom:chime.wav")});

    pickKey(cues().cueRow(1)->menu(), QStringLiteral("custom:chime.wav"));
    EXPECT_EQ(sounds.stopSoundName(), QStringLiteral("custom:chime.wav"));
    click(cues().importedRow(QStringLiteral("custom:chime.wav"))->findChild<QPushButton*>(QStringLiteral("delete")));
    EXPECT_TRUE(sounds.customSoundNames().isEmpty());
    EXPECT_EQ(sounds.stopSoundName(), QStringLiteral("bundled:tap-lo"));
    EXPECT_EQ(cues().cueRow(1)->menu()->currentData().toString(), QStringLiteral("bundled:tap-lo"));
    EXPECT_FALSE(cues().importedList()->isVisible());
}

}  // namespace
