/*
 * Builds the sound settings card and keeps it in step with the SoundManager, which holds the
 * state. Controls write to the manager; its change signals run the show methods, which read the
 * values back and update the widgets, so a change made elsewhere appears here too. The menu and
 * the slider are updated with their signals blocked, so that showing a value does not write it
 * again. The constructor connects the signals first and then calls each of the four show methods
 * once to fill the card. Previews run on the clock and depend on the manager, not on this widget.
 */
#include "ui/settings/SoundEffectsSection.h"

#include "audio/SoundManager.h"
#include "audio/ToastPresenter.h"
#include "core/NotificationType.h"
#include "platform/base/Clock.h"
#include "ui/common/DisclosureChevron.h"
#include "ui/common/Divider.h"
#include "ui/common/Symbol.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/AudioPaneServices.h"
#include "ui/settings/CueSoundRow.h"
#include "ui/settings/InsetPanel.h"
#include "ui/settings/PercentText.h"
#include "ui/settings/PlainTextButton.h"
#include "ui/settings/SettingBinding.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsToggleRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kThemeMenuWidth = 200;
constexpr int kVolumeSliderMaxWidth = 250;
constexpr int kVolumeFigureWidth = 36;
constexpr int kChevronMs = 200;

// The returned column already belongs to `into`; the caller just fills it.
QVBoxLayout* part(QVBoxLayout* into, int spacing) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(spacing);
    into->addLayout(column);
    return column;
}

QPushButton* smallButton(const QString& symbol, const QString& text, QWidget* parent) {
    // The icon takes the primary colour when it is made; a button that wants another colour needs
    // a new icon, as Delete does below.
    auto* button = new QPushButton(Symbol::icon(symbol, QVColors::tone(QVColors::Tone::primary)), text, parent);
    TextStyles::apply(button, TextStyle::callout);
    return button;
}

// Where a theme plays a sound named after another theme (Taps' "Computer 1"), which one: read alone, the
// name looks like a sound that does not belong.
QString sharedSounds(SoundTheme theme) {
    // The trailing space makes the comparison end at a whole word, so a theme whose name merely
    // begins another's does not match that other theme's sounds.
    const QString own = soundThemeRawValue(theme) + QLatin1Char(' ');
    const SoundTriple sounds = soundThemeSounds(theme);
    QStringList shared;
    // For Taps with a cue displayed as "Computer 1": the name does not begin with "Taps ", it does
    // begin with "Computer ", and the text becomes " — Computer 1 is shared with the Computer
    // theme". A name that fits no theme adds nothing.
    for (const QString& key : {sounds.start, sounds.stop, sounds.cancel}) {
        const QString name = SoundManager::displayName(key);
        if (name.startsWith(own)) {
            continue;
        }
        for (const SoundTheme other : kAllSoundThemes) {
            if (other != theme && other != SoundTheme::custom &&
                name.startsWith(soundThemeRawValue(other) + QLatin1Char(' '))) {
                shared << name + QStringLiteral(" is shared with the ") + soundThemeRawValue(other) +
                              QStringLiteral(" theme");
                // One owner per sound: the search ends at the first theme that matches.
                break;
            }
        }
    }
    // The dash is part of the result, so that the caller can put it in the middle of a sentence
    // and an empty result leaves no trace.
    return shared.isEmpty() ? QString() : QStringLiteral(" \u2014 ") + shared.join(QStringLiteral(", "));
}

}  // namespace

// The lambdas below keep a reference to the sound manager, not a copy, so the manager has to
// outlive this section.
SoundEffectsSection::SoundEffectsSection(AudioPaneServices& services, Clock& clock, QWidget* parent)
    : SettingsSection(QString(), QStringLiteral("Sound Effects"), QStringLiteral("speaker.wave.2"),
                      QStringLiteral("Audio feedback when starting and stopping recordings"), parent),
      m_services(services),
      m_clock(clock) {
    SoundManager& sounds = services.sounds;
    card()->column()->setSpacing(12);

    m_feedback = new SettingsToggleRow(QStringLiteral("Sound Feedback"),
                                       QStringLiteral("Play audio feedback when starting and stopping recordings"));
    m_feedback->setObjectName(QString::fromLatin1(SoundManager::kSoundEnabledKey));
    // Ties the box to the manager in both directions: the getter and the change signal for
    // showing, the setter for the user's clicks.
    SettingBinding::bindCheckBox(
        m_feedback->checkBox(), &sounds, &SoundManager::isSoundEnabledChanged,
        [&sounds] { return sounds.isSoundEnabled(); }, [&sounds](bool on) { sounds.setSoundEnabled(on); });
    content()->addWidget(m_feedback);

    // Everything below the switch sits in this one widget, so that showEnabled can show or hide it
    // in a single step.
    m_details = new QWidget;
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(12);
    content()->addWidget(m_details);

    // Theme.
    QVBoxLayout* theme = part(details, 8);
    theme->addWidget(new TextLabel(QStringLiteral("Sound Theme"), TextStyle::headline));
    auto* themeRow = new QHBoxLayout;
    themeRow->setSpacing(8);
    m_themeMenu = new QComboBox;
    m_themeMenu->setObjectName(QString::fromLatin1(SoundManager::kSoundThemeKey));
    m_themeMenu->setAccessibleName(QStringLiteral("Sound Theme"));
    m_themeMenu->setFixedWidth(kThemeMenuWidth);
    for (SoundTheme each : kAllSoundThemes) {
        // The theme's value travels as item data, so that choosing and showing do not depend on an
        // item's position in the menu.
        m_themeMenu->addItem(soundThemeRawValue(each), static_cast<int>(each));
    }
    themeRow->addWidget(m_themeMenu);
    // Worded like each cue's own preview below: a lone symbol here beside "Preview" there read as two things.
    m_themePreview = new QPushButton(
        Symbol::icon(QStringLiteral("play.fill"), QVColors::tone(QVColors::Tone::primary)), QStringLiteral("Preview"));
    m_themePreview->setToolTip(QStringLiteral("Preview all three sounds"));
    m_themePreview->setAccessibleName(QStringLiteral("Preview all three sounds"));
    themeRow->addWidget(m_themePreview);
    themeRow->addStretch();
    theme->addLayout(themeRow);
    // activated comes from the user's choice and not from setCurrentIndex, so showTheme cannot set
    // a theme by way of this handler.
    connect(m_themeMenu, &QComboBox::activated, this, [this, &sounds](int index) {
        sounds.setSelectedTheme(static_cast<SoundTheme>(m_themeMenu->itemData(index).toInt()));
    });
    connect(m_themePreview, &QPushButton::clicked, this, &SoundEffectsSection::previewTheme);

    // Volume.
    QVBoxLayout* volume = part(details, 8);
    volume->addWidget(new TextLabel(QStringLiteral("Volume"), TextStyle::headline));
    auto* volumeRow = new QHBoxLayout;
    volumeRow->setSpacing(12);
    auto* quiet = new SymbolView(QStringLiteral("speaker.fill"), 13);
    quiet->setTone(QVColors::Tone::secondary);
    volumeRow->addWidget(quiet);
    m_volumeSlider = new QSlider(Qt::Horizontal);
    m_volumeSlider->setObjectName(QString::fromLatin1(SoundManager::kSoundVolumeKey));
    m_volumeSlider->setAccessibleName(QStringLiteral("Volume"));
    // The slider counts whole steps, while the manager keeps a fraction: 0 is silent and
    // kVolumeSteps is 1.0.
    m_volumeSlider->setRange(0, kVolumeSteps);
    // A click on the groove or a Page key moves one step, not QSlider's default of ten.
    m_volumeSlider->setPageStep(1);
    m_volumeSlider->setMaximumWidth(kVolumeSliderMaxWidth);
    volumeRow->addWidget(m_volumeSlider, 1);
    auto* loud = new SymbolView(QStringLiteral("speaker.wave.3.fill"), 13);
    loud->setTone(QVColors::Tone::secondary);
    volumeRow->addWidget(loud);
    m_volumeText = new TextLabel(QString(), TextStyle::body, QVColors::Tone::secondary);
    m_volumeText->setSystemFont(12, QFont::Medium, FontDesign::monospaced);
    m_volumeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_volumeText->setFixedWidth(kVolumeFigureWidth);
    volumeRow->addWidget(m_volumeText);
    volumeRow->addStretch();
    volume->addLayout(volumeRow);
    // valueChanged also comes from setValue, which is why showVolume blocks it. Both operands are
    // made float before the division; as integers, each step below the top would give 0.
    connect(m_volumeSlider, &QSlider::valueChanged, this, [&sounds](int steps) {
        sounds.setSoundVolume(static_cast<float>(steps) / static_cast<float>(kVolumeSteps));
    });

    // Each cue's sound, behind a disclosure that starts closed.
    QVBoxLayout* customize = part(details, 8);
    auto* customizeHeader = new QHBoxLayout;
    customizeHeader->setSpacing(6);
    m_chevron = new DisclosureChevron(12, kChevronMs);
    customizeHeader->addWidget(m_chevron);
    m_customize =
        new PlainTextButton(QStringLiteral("Customize Sounds"), TextStyle::headline,
                            [](const QPalette& palette) { return QVColors::tone(QVColors::Tone::primary, palette); });
    m_customize->setObjectName(QStringLiteral("customizeSounds"));
    customizeHeader->addWidget(m_customize);
    customizeHeader->addStretch();
    customize->addLayout(customizeHeader);
    // Says whose the three sounds are, so that a cue named after another theme ("Computer 1" under
    // Taps) reads as part of the theme and a hand-picked set as the reason for "Custom".
    m_cueNote = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::secondary);
    m_cueNote->setObjectName(QStringLiteral("cueNote"));
    m_cueNote->setWordWrap(true);
    customize->addWidget(m_cueNote);
    m_cuePanel = new InsetPanel(8, 0.5, true);
    auto* cues = new QVBoxLayout(m_cuePanel);
    cues->setContentsMargins(0, 0, 0, 0);
    cues->setSpacing(0);
    for (CueSoundRow::Cue cue : {CueSoundRow::Cue::start, CueSoundRow::Cue::stop, CueSoundRow::Cue::cancel}) {
        // m_cues is still empty on the first pass, so the divider goes between rows and not above
        // the first: three rows, two dividers.
        if (!m_cues.isEmpty()) {
            auto* rule = new QHBoxLayout;
            rule->setContentsMargins(12, 0, 12, 0);
            rule->addWidget(new Divider);
            cues->addLayout(rule);
        }
        auto* row = new CueSoundRow(sounds, cue, m_cuePanel);
        cues->addWidget(row);
        m_cues << row;
    }
    customize->addWidget(m_cuePanel);
    // isVisibleTo asks whether the panel would show if this section did. isVisible would be false
    // for an open panel on a hidden page.
    connect(m_customize, &QAbstractButton::clicked, this, [this] { setCustomizeOpen(!m_cuePanel->isVisibleTo(this)); });
    // Called after the note, the panel and the chevron exist, as it sets all three.
    setCustomizeOpen(false);

    // The user's own sounds.
    QVBoxLayout* imported = part(details, 8);
    auto* importRow = new QHBoxLayout;
    m_import = smallButton(QStringLiteral("square.and.arrow.down"), QStringLiteral("Import Custom Sound"), nullptr);
    m_import->setObjectName(QStringLiteral("importCustomSound"));
    importRow->addWidget(m_import);
    importRow->addWidget(new TextLabel(QStringLiteral(".aiff, .wav, .mp3 \u00B7 Max 3 sec each"), TextStyle::caption,
                                       QVColors::Tone::secondary));
    importRow->addStretch();
    imported->addLayout(importRow);
    m_importedList = new InsetPanel(6, 1.0, false);
    m_importedList->setObjectName(QStringLiteral("importedSounds"));
    auto* importedRows = new QVBoxLayout(m_importedList);
    importedRows->setContentsMargins(0, 0, 0, 0);
    importedRows->setSpacing(2);
    imported->addWidget(m_importedList);
    // The chooser is optional: when it is not set, a click opens nothing.
    connect(m_import, &QPushButton::clicked, this, [this] {
        if (m_services.chooseSoundFiles) {
            importFiles(m_services.chooseSoundFiles(this));
        }
    });

    connect(&sounds, &SoundManager::isSoundEnabledChanged, this, &SoundEffectsSection::showEnabled);
    connect(&sounds, &SoundManager::selectedThemeChanged, this, &SoundEffectsSection::showTheme);
    // A change of a single cue can change which theme the three sounds make up, so the menu and
    // the note are worked out again for each of these signals too.
    for (auto changed : {&SoundManager::startSoundNameChanged, &SoundManager::stopSoundNameChanged,
                         &SoundManager::cancelSoundNameChanged}) {
        connect(&sounds, changed, this, &SoundEffectsSection::showTheme);
    }
    connect(&sounds, &SoundManager::soundVolumeChanged, this, &SoundEffectsSection::showVolume);
    connect(&sounds, &SoundManager::customSoundNamesChanged, this, &SoundEffectsSection::showImported);
    // The signals tell of later changes; these calls show the values as they are now.
    showEnabled();
    showTheme();
    showVolume();
    showImported();
}

// Finds a row by the sound's key, which showImported sets as its object name, or returns null. The
// search stops at direct children, so the "play" and "delete" buttons inside the rows cannot be
// taken for a sound of that name.
QWidget* SoundEffectsSection::importedRow(const QString& key) const {
    return m_importedList->findChild<QWidget*>(key, Qt::FindDirectChildrenOnly);
}

void SoundEffectsSection::importFiles(const QStringList& paths) {
    // Each file stands alone: one that fails shows its own note and the rest are still tried. No
    // row is added here; the list follows customSoundNamesChanged.
    for (const QString& path : paths) {
        const Result<QString, SoundImportError> imported = m_services.sounds.importCustomSound(path);
        if (!imported) {
            m_services.toasts.show(imported.error().noteText(), NotificationType::error,
                                   imported.error().noteDuration());
        }
    }
}

void SoundEffectsSection::showEnabled() {
    m_details->setVisible(m_services.sounds.isSoundEnabled());
}

void SoundEffectsSection::showTheme() {
    // Reads the theme that is playing, so the menu and the note describe the same sounds.
    const SoundTheme theme = m_services.sounds.playingTheme();
    {
        const QSignalBlocker quiet(m_themeMenu);
        m_themeMenu->setCurrentIndex(m_themeMenu->findData(static_cast<int>(theme)));
    }
    // The note names the theme and any sound it shares with another one, or says that the set is
    // the user's own. sharedSounds is asked for named themes alone, since a custom set has no name
    // to compare with.
    m_cueNote->setText(theme == SoundTheme::custom
                           ? QStringLiteral("Your own choice: these three sounds match no theme.")
                           : QStringLiteral("The ") + soundThemeRawValue(theme) + QStringLiteral(" theme\u2019s three sounds") +
                                 sharedSounds(theme) +
                                 QStringLiteral(".\nChange one and the theme becomes Custom."));
}

void SoundEffectsSection::showVolume() {
    const double volume = static_cast<double>(m_services.sounds.soundVolume());
    {
        const QSignalBlocker quiet(m_volumeSlider);
        // Rounded, because a step that went through a float fraction may come back slightly low:
        // 6.9999 has to give 7, where cutting off would give 6. The signals are blocked because
        // setValue would otherwise write the rounded step over a stored volume that lies between
        // two steps.
        m_volumeSlider->setValue(static_cast<int>(std::lround(volume * kVolumeSteps)));
    }
    // The figure is made from the stored volume, not from the slider's rounded step.
    m_volumeText->setText(PercentText::wholeDown(volume));
}

// Rebuilds the whole list from the manager's keys instead of working out which sound came or went.
void SoundEffectsSection::showImported() {
    for (QWidget* old : m_importedList->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A click on a row's own Delete ends here: the row goes once the click is over.
        old->hide();
        // The old row stays a child until its deferred deletion; without its name, importedRow
        // cannot return it in place of the new row with the same key.
        old->setObjectName(QString());
        old->deleteLater();
    }
    const QStringList keys = m_services.sounds.customSoundNames();
    // With no sounds the panel is hidden, so no empty frame is left under the import button.
    m_importedList->setVisible(!keys.isEmpty());
    SoundManager& sounds = m_services.sounds;
    for (const QString& key : keys) {
        auto* row = new QWidget(m_importedList);
        row->setObjectName(key);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 4, 8, 4);
        line->setSpacing(8);
        auto* wave = new SymbolView(QStringLiteral("waveform"), 10, row);
        wave->setTone(QVColors::Tone::secondary);
        wave->setFixedWidth(16);
        line->addWidget(wave);
        auto* name = new TextLabel(SoundManager::displayName(key), TextStyle::caption, QVColors::Tone::primary, row);
        name->setTextStyle(TextStyle::caption, QFont::Normal, FontDesign::monospaced);
        line->addWidget(name, 1);
        auto* play = smallButton(QStringLiteral("play.fill"), QStringLiteral("Play"), row);
        play->setObjectName(QStringLiteral("play"));
        line->addWidget(play);
        auto* remove = smallButton(QStringLiteral("trash"), QStringLiteral("Delete"), row);
        remove->setObjectName(QStringLiteral("delete"));
        QPalette red = remove->palette();
        // The palette colours the text alone. The icon was already drawn in the primary colour, so
        // it is made again in red below.
        red.setColor(QPalette::ButtonText, QVColors::hue(QVColors::Hue::red, red));
        remove->setPalette(red);
        remove->setIcon(Symbol::icon(QStringLiteral("trash"), QVColors::hue(QVColors::Hue::red, red)));
        line->addWidget(remove);
        // The key is captured by value, as the list it comes from is gone by the time of a click.
        connect(play, &QPushButton::clicked, this, [&sounds, key] { sounds.playPreview(key); });
        // Nothing here takes the row away; the list is rebuilt when the manager reports that the
        // names changed.
        connect(remove, &QPushButton::clicked, this, [&sounds, key] { sounds.deleteCustomSound(key); });
        m_importedList->layout()->addWidget(row);
    }
}

// Plays the three cues in turn: start at once, stop after one kPreviewPause and the last after
// two, as the second call is scheduled from inside the first. The lambdas capture the manager and
// the clock but not `this`, which may be gone by then.
void SoundEffectsSection::previewTheme() {
    SoundManager& sounds = m_services.sounds;
    Clock& clock = m_clock;
    sounds.playStartSound();
    // Tied to the sound manager, not to the page: leaving the page lets the preview finish.
    clock.schedule(kPreviewPause, &sounds, [&sounds, &clock] {
        sounds.playStopSound();
        clock.schedule(kPreviewPause, &sounds, [&sounds] { sounds.playEscSound(); });
    });
}

// Moves the panel, its note and the chevron together, so that the panel's visibility can serve as
// the open state. The chevron is also told whether the section is on screen, which it is not yet
// when the constructor calls this.
void SoundEffectsSection::setCustomizeOpen(bool open) {
    m_cuePanel->setVisible(open);
    m_cueNote->setVisible(open);
    m_chevron->setOpen(open, isVisible());
}
