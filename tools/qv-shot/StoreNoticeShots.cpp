#include "StoreNoticeShots.h"

#include "IndicatorShots.h"

#include "audio/Recorder.h"
#include "controller/TranscriptionState.h"
#include "platform/store/DataStoreOpener.h"
#include "platform/store/DataStoreOpening.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/main/DataStoreNotice.h"
#include "ui/main/DataStoreNoticePresenter.h"
#include "ui/main/SettingsNotice.h"

#include <QDateTime>
#include <QWidget>

namespace {

DataStoreNotice noticeOf(DataStoreOpening::Mode mode, DataStoreOpening::Cause cause, int entries, int words) {
    DataStoreOpening opening;
    opening.mode = mode;
    opening.cause = cause;
    if (mode == DataStoreOpening::Mode::rebuilt) {
        opening.keptAsidePath = DataStoreOpener::keptAsideName(
            QStringLiteral("/home/sam/.local/share/com.quelvox.app/") + DataStoreOpener::kStoreFileName,
            QDateTime(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC));
    }
    opening.recovered = {{QStringLiteral("Transcription"), entries}, {QStringLiteral("WordReplacement"), words}};
    return *DataStoreNotice::about(opening);
}

}  // namespace

namespace StoreNoticeShots {

QWidget* damagedNotice() {
    return DataStoreNoticePresenter::makeDialog(
        noticeOf(DataStoreOpening::Mode::rebuilt, DataStoreOpening::Cause::damaged, 47, 3), nullptr, {});
}

QWidget* lockedNotice() {
    return DataStoreNoticePresenter::makeDialog(
        noticeOf(DataStoreOpening::Mode::inMemory, DataStoreOpening::Cause::busy, 202, 3), nullptr, {});
}

QWidget* settingsNotice() {
    // Named as the settings store names a file it sets aside: local time, "yyyyMMdd-HHmmss".
    const SettingsNotice notice =
        SettingsNotice::of(QStringLiteral("/home/sam/.config/com.quelvox.app/defaults.json"),
                           QStringLiteral("/home/sam/.config/com.quelvox.app/defaults.json.corrupt-20260301-083000"));
    return DataStoreNoticePresenter::makeDialog(notice.title, notice.text, notice.keptAsidePath, nullptr);
}

QWidget* toasts() {
    return IndicatorShots::toastStack({
        {NotificationType::warning,
         noticeOf(DataStoreOpening::Mode::rebuilt, DataStoreOpening::Cause::damaged, 47, 3).toastText},
        {NotificationType::warning,
         noticeOf(DataStoreOpening::Mode::inMemory, DataStoreOpening::Cause::busy, 202, 3).toastText},
        {NotificationType::error, QString::fromLatin1(Recorder::kDiskFullText)},
        {NotificationType::warning, QString::fromLatin1(TranscriptionState::kEntryNotSavedText)},
    });
}

}  // namespace StoreNoticeShots
