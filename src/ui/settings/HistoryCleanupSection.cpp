#include "ui/settings/HistoryCleanupSection.h"

#include "core/SettingsKeys.h"
#include "platform/base/UserDefaults.h"
#include "ui/common/Divider.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/ConfirmationAlert.h"
#include "ui/settings/SettingsActionRow.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

struct CleanupChoice {
    const char* title;
    int days;  // -1: forever
};
constexpr CleanupChoice kCleanupChoices[] = {
    {"1 Day", 1}, {"1 Week", 7}, {"1 Month", 30}, {"3 Months", 90}, {"Forever", -1}};

}  // namespace

HistoryCleanupSection::HistoryCleanupSection(UserDefaults& defaults, std::function<void()> resetStatistics,
                                             QWidget* parent)
    : SettingsSection(QStringLiteral("historyCleanup"), QStringLiteral("History Cleanup"),
                      QStringLiteral("clock.arrow.circlepath"),
                      QStringLiteral("How long to keep your transcription history"), parent),
      m_defaults(defaults),
      m_resetStatisticsAction(std::move(resetStatistics)),
      m_retention(new QComboBox),
      m_resetStatistics(nullptr) {
    auto* retention = new QVBoxLayout;
    retention->setSpacing(8);
    retention->addWidget(new TextLabel(QStringLiteral("Keep Transcriptions For"), TextStyle::headline));
    m_retention->setObjectName(QStringLiteral("retention"));
    m_retention->setFixedWidth(kPickerWidth);
    m_retention->setAccessibleName(QStringLiteral("Keep Transcriptions For"));
    for (const CleanupChoice& choice : kCleanupChoices) {
        m_retention->addItem(QString::fromLatin1(choice.title), choice.days);
    }
    retention->addWidget(m_retention, 0, Qt::AlignLeft);
    auto* note = new TextLabel(QStringLiteral("Older transcriptions and their audio files are automatically deleted "
                                              "on app launch. Your statistics are preserved."),
                               TextStyle::caption, QVColors::Tone::secondary);
    note->setWordWrap(true);
    retention->addWidget(note);
    content()->addLayout(retention);
    content()->addWidget(new Divider);

    auto* statistics = new SettingsActionRow(QStringLiteral("Statistics"),
                                             QStringLiteral("Cumulative stats persist even when transcriptions are "
                                                            "deleted"),
                                             QStringLiteral("Reset Statistics"));
    m_resetStatistics = statistics->button();
    m_resetStatistics->setObjectName(QStringLiteral("resetStatistics"));
    content()->addWidget(statistics);

    connect(m_retention, &QComboBox::activated, this, [this](int index) {
        m_defaults.setInteger(SettingsKeys::transcriptionRetentionDays, m_retention->itemData(index).toInt());
    });
    connect(m_resetStatistics, &QPushButton::clicked, this, [this] {
        ConfirmationAlert::open(this, QStringLiteral("Reset Statistics"),
                                QStringLiteral("This will reset all cumulative statistics (time saved, total words, "
                                               "etc.) to zero. Your transcription history will not be affected."),
                                QStringLiteral("Reset"), m_resetStatisticsAction);
    });
    m_defaults.observe(SettingsKeys::transcriptionRetentionDays, this, [this] { showStored(); });
    showStored();
}

void HistoryCleanupSection::showStored() {
    const qint64 days = m_defaults.integer(SettingsKeys::transcriptionRetentionDays,
                                           SettingsKeys::integerDefault(SettingsKeys::transcriptionRetentionDays));
    const QSignalBlocker quiet(m_retention);
    const int index = m_retention->findData(static_cast<int>(days));
    // A number no choice stands for (set by hand) selects nothing rather than a choice it is not.
    m_retention->setCurrentIndex(index);
}
