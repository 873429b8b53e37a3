#include "ui/main/DataStoreNotice.h"

#include "cleanup/WordReplacement.h"
#include "core/Transcription.h"
#include "ui/main/NoticeFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

using Cause = DataStoreOpening::Cause;
using Mode = DataStoreOpening::Mode;

QString counted(int count, const QString& one, const QString& many) {
    return count == 1 ? QStringLiteral("1 ") + one : QStringLiteral("%1 ").arg(count) + many;
}

QString entriesCounted(int entries) {
    return counted(entries, QStringLiteral("entry"), QStringLiteral("entries"));
}

// The same words on the dialog and on the toast: one account of what happened.
QString startedAnew(int entries) {
    return QStringLiteral("Quelvox started a new history with the %1 it could still read.").arg(entriesCounted(entries));
}

// The history file also holds the dictionary: what came back of it is the dictionary's, said apart from
// the history's entries.
QString dictionaryKept(int words) {
    return QStringLiteral("It also kept the %1 of your dictionary that it could still read.")
        .arg(counted(words, QStringLiteral("word replacement"), QStringLiteral("word replacements")));
}

// What lets Quelvox use the file again once its cause is gone: a new start, which the notice offers.
const QString kStartAgain = QStringLiteral("quit Quelvox and open it again.");

// Why the file could not be used, and what would let Quelvox use it again.
QString whyAndRemedy(Cause cause) {
    switch (cause) {
    case Cause::busy:
        return QStringLiteral("Another program is using the history file. Close it or let it finish, then ") +
               kStartAgain;
    case Cause::readOnly:
        return QStringLiteral("The history file or its folder is read-only. Make them writable, then ") + kStartAgain;
    case Cause::diskFull:
        return QStringLiteral(
                   "The disk is full, so Quelvox could not open its history file. Free up some space, "
                   "then ") +
               kStartAgain;
    case Cause::ioError:
        return QStringLiteral(
                   "The disk reported an error while Quelvox opened its history file. Check the disk, "
                   "then ") +
               kStartAgain;
    case Cause::newerSchema:
        return QStringLiteral("This history was written by a newer version of Quelvox. Install that version to use "
                              "it again.");
    case Cause::notAFile:
        return QStringLiteral("Something that is not a history file stands where Quelvox keeps its history, so "
                              "Quelvox left it alone.");
    case Cause::damaged:
        return QStringLiteral("The history file is damaged, and Quelvox could not put it aside to start a new one.");
    case Cause::folderUnusable:
        return QStringLiteral(
                   "Quelvox cannot look into the folder of its history and recordings. Make it a folder you "
                   "can open and write to, then ") +
               kStartAgain;
    case Cause::none:
        break;
    }
    return {};
}

bool asksToStartAgain(Cause cause) {
    return cause == Cause::busy || cause == Cause::readOnly || cause == Cause::diskFull || cause == Cause::ioError ||
           cause == Cause::folderUnusable;
}

}  // namespace

std::optional<DataStoreNotice> DataStoreNotice::about(const DataStoreOpening& opening) {
    if (opening.mode == Mode::normal || opening.mode == Mode::failed) {
        return std::nullopt;
    }
    const int entries = opening.recovered.value(Transcription::schema().name());
    const int words = opening.recovered.value(WordReplacement::schema().name());
    DataStoreNotice notice;
    notice.cause = opening.cause;
    notice.keptAsidePath = opening.keptAsidePath;
    const QFileInfo kept(opening.keptAsidePath);
    // Said last, in a paragraph of its own, so that the folder can close the notice on a line of its own.
    const auto withWhere = [&kept, &opening](const QString& text) {
        if (!opening.unusableFolder.isEmpty()) {
            return text + QStringLiteral("\n\n") +
                   NoticeFolder::after(
                       QStringLiteral("The system answers \u201C%1\u201D for the folder").arg(opening.folderProblem),
                       QDir::toNativeSeparators(opening.unusableFolder));
        }
        return kept.fileName().isEmpty()
                   ? text
                   : text + QStringLiteral("\n\n") +
                         NoticeFolder::after(QStringLiteral("The damaged file is kept, unchanged, as \u201C%1\u201D in")
                                                 .arg(kept.fileName()),
                                             QDir::toNativeSeparators(kept.absolutePath()));
    };

    if (opening.mode == Mode::rebuilt) {
        notice.title = QStringLiteral("Your history file was damaged");
        QString account = entries == 0 ? QStringLiteral("Nothing in it could be read any more, so your history "
                                                        "starts empty.")
                                       : startedAnew(entries);
        if (words > 0) {
            account += u' ' + dictionaryKept(words);
        }
        notice.text = withWhere(account);
        notice.toastText = notice.title + QStringLiteral(". ") +
                           (entries == 0 ? QStringLiteral("Quelvox kept it and started a new history.")
                                         : startedAnew(entries));
        return notice;
    }

    // Entries read from a file Quelvox cannot write to are shown: the title says what fails, not that
    // nothing opened.
    const bool shown = entries + words > 0;
    const QString failure = shown ? QStringLiteral("Quelvox cannot save to your history")
                                  : QStringLiteral("Quelvox could not open your history");
    notice.title = failure;
    notice.offersQuit = asksToStartAgain(opening.cause);
    const QString session =
        shown ? QStringLiteral("Your history is shown, but new dictations and changes are kept only until you quit.")
              : QStringLiteral("New dictations are kept only until you quit.");
    notice.text =
        withWhere(whyAndRemedy(opening.cause) + QStringLiteral("\n\nThe file has not been changed. ") + session);
    notice.toastText = failure + QStringLiteral(". New dictations are kept only until you quit.");
    return notice;
}
