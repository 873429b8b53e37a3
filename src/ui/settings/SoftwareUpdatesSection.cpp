#include "ui/settings/SoftwareUpdatesSection.h"

#include "platform/update/UpdateFramework.h"
#include "ui/common/TextLabel.h"
#include "updates/AppUpdaterController.h"
#include "updates/CheckForUpdatesView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kNoteGap = 16;
}  // namespace

SoftwareUpdatesSection::SoftwareUpdatesSection(AppUpdaterController& updater, QWidget* parent)
    : SettingsSection(QStringLiteral("softwareUpdates"), QStringLiteral("Software Updates"),
                      QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Keep Quelvox up to date"), parent),
      m_updater(updater),
      m_check(new CheckForUpdatesView(updater)),
      m_note(new TextLabel(kAutomaticNote, TextStyle::caption, QVColors::Tone::secondary)) {
    m_check->setObjectName(QStringLiteral("checkForUpdates"));
    m_note->setObjectName(QStringLiteral("updatesNote"));
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(kNoteGap);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    row->addWidget(m_note, 1, Qt::AlignVCenter);
    content()->addLayout(row);
    // The button follows the updater; the note says why while it cannot check.
    connect(&updater, &AppUpdaterController::canCheckForUpdatesChanged, this, &SoftwareUpdatesSection::showNote);
    showNote();
}

void SoftwareUpdatesSection::showNote() {
    m_note->setText(m_updater.canCheckForUpdates() ? kAutomaticNote : m_updater.whyNoCheck());
}
