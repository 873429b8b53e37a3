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
      m_note(new TextLabel(kAutomaticNote, TextStyle::caption, QVColors::Tone::secondary)),
      m_source(new TextLabel(QString(), TextStyle::body, QVColors::Tone::secondary)) {
    m_check->setObjectName(QStringLiteral("checkForUpdates"));
    m_note->setObjectName(QStringLiteral("updatesNote"));
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_source->setObjectName(QStringLiteral("updatesSource"));
    m_source->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->setSpacing(kNoteGap);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    row->addWidget(m_note, 1, Qt::AlignVCenter);
    row->addWidget(m_source, 1, Qt::AlignVCenter);
    content()->addLayout(row);
    // The button follows the updater; the note says why while it cannot check.
    connect(&updater, &AppUpdaterController::canCheckForUpdatesChanged, this, &SoftwareUpdatesSection::showNote);
    showNote();
}

void SoftwareUpdatesSection::showNote() {
    // A button that can never be pressed and a promise of checks that never run would only say "not here":
    // the one line says where updates come from instead.
    const bool checks = m_updater.checksForUpdates();
    m_check->setVisible(checks);
    m_note->setVisible(checks);
    m_source->setVisible(!checks);
    m_note->setText(m_updater.canCheckForUpdates() ? kAutomaticNote : m_updater.whyNoCheck());
    m_source->setText(checks ? QString() : m_updater.updatesSource());
}
