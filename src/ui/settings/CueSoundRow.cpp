#include "ui/settings/CueSoundRow.h"

#include "audio/CueSoundChoices.h"
#include "audio/SoundManager.h"
#include "ui/common/Symbol.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

constexpr int kIconWidth = 16;
constexpr int kIconGap = 6;

struct CueLook {
    const char* label;
    const char* symbol;
    const char* objectName;
};

CueLook look(CueSoundRow::Cue cue) {
    switch (cue) {
    case CueSoundRow::Cue::start:
        return {"Start Recording", "mic.fill", "startSoundName"};
    case CueSoundRow::Cue::stop:
        return {"Stop Recording", "stop.fill", "stopSoundName"};
    case CueSoundRow::Cue::cancel:
        return {"Cancel Recording", "xmark.circle.fill", "cancelSoundName"};
    }
    return {"", "", ""};
}

}  // namespace

CueSoundRow::CueSoundRow(SoundManager& sounds, Cue cue, QWidget* parent)
    : QWidget(parent), m_sounds(sounds), m_cue(cue), m_menu(new QComboBox(this)) {
    const CueLook cueLook = look(cue);
    setObjectName(QString::fromLatin1(cueLook.objectName));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);

    auto* labelColumn = new QWidget(this);
    auto* label = new QHBoxLayout(labelColumn);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(kIconGap);
    auto* icon = new SymbolView(QString::fromLatin1(cueLook.symbol), 13, labelColumn);
    icon->setTone(QVColors::Tone::secondary);
    icon->setFixedWidth(kIconWidth);
    label->addWidget(icon);
    auto* text =
        new TextLabel(QString::fromLatin1(cueLook.label), TextStyle::body, QVColors::Tone::primary, labelColumn);
    label->addWidget(text, 1);
    // One width for the three rows, so that their menus line up: the designed one, or at a larger font
    // the widest label's, which then stays on one line.
    int widest = 0;
    for (const Cue each : {Cue::start, Cue::stop, Cue::cancel}) {
        widest = std::max(widest, text->fontMetrics().horizontalAdvance(QString::fromLatin1(look(each).label)));
    }
    labelColumn->setFixedWidth(std::max(kColumnWidth, kIconWidth + kIconGap + widest + 2));
    row->addWidget(labelColumn);

    m_menu->setFixedWidth(kColumnWidth);
    m_menu->setAccessibleName(QString::fromLatin1(cueLook.label));
    row->addWidget(m_menu);

    m_preview = new QPushButton(Symbol::icon(QStringLiteral("play.fill"), QVColors::tone(QVColors::Tone::primary)),
                                QStringLiteral("Preview"), this);
    m_preview->setToolTip(QStringLiteral("Preview this sound"));
    row->addWidget(m_preview);
    row->addStretch();

    connect(m_menu, &QComboBox::activated, this, [this](int index) { store(m_menu->itemData(index).toString()); });
    connect(m_preview, &QPushButton::clicked, this, [this] { m_sounds.playPreview(key()); });
    connect(&sounds, &SoundManager::customSoundNamesChanged, this, [this] {
        fillMenu();
        showKey();
    });
    switch (cue) {
    case Cue::start:
        connect(&sounds, &SoundManager::startSoundNameChanged, this, &CueSoundRow::showKey);
        break;
    case Cue::stop:
        connect(&sounds, &SoundManager::stopSoundNameChanged, this, &CueSoundRow::showKey);
        break;
    case Cue::cancel:
        connect(&sounds, &SoundManager::cancelSoundNameChanged, this, &CueSoundRow::showKey);
        break;
    }
    fillMenu();
    showKey();
}

QString CueSoundRow::key() const {
    switch (m_cue) {
    case Cue::start:
        return m_sounds.startSoundName();
    case Cue::stop:
        return m_sounds.stopSoundName();
    case Cue::cancel:
        return m_sounds.cancelSoundName();
    }
    return {};
}

void CueSoundRow::fillMenu() {
    const QSignalBlocker quiet(m_menu);
    m_menu->clear();
    for (const QString& bundled : CueSoundChoices::bundledKeys()) {
        m_menu->addItem(SoundManager::displayName(bundled), bundled);
    }
    m_menu->insertSeparator(m_menu->count());
    for (const QString& name : CueSoundChoices::systemNames()) {
        m_menu->addItem(name, name);
    }
    const QStringList custom = m_sounds.customSoundNames();
    if (!custom.isEmpty()) {
        m_menu->insertSeparator(m_menu->count());
        for (const QString& imported : custom) {
            m_menu->addItem(SoundManager::displayName(imported), imported);
        }
    }
}

void CueSoundRow::showKey() {
    const QSignalBlocker quiet(m_menu);
    const QString current = key();
    int index = m_menu->findData(current);
    if (index < 0) {
        // A key from elsewhere (a newer version, an edited file) is shown as it is, not replaced.
        m_menu->addItem(SoundManager::displayName(current), current);
        index = m_menu->count() - 1;
    }
    m_menu->setCurrentIndex(index);
}

void CueSoundRow::store(const QString& key) {
    switch (m_cue) {
    case Cue::start:
        m_sounds.setStartSoundName(key);
        break;
    case Cue::stop:
        m_sounds.setStopSoundName(key);
        break;
    case Cue::cancel:
        m_sounds.setCancelSoundName(key);
        break;
    }
    m_sounds.syncThemeFromSelections();
}
