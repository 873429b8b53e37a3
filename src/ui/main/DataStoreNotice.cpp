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

// Why the file could not be used, and what would let Quelvox use it again.
QString whyAndRemedy(Cause cause) {
    switch (cause) {
    case Cause::busy:
        return QStringLiteral("Another program is using the history file, so Quelvox cannot write to it. Close "
                              "that program or wait for it to finish, then restart Quelvox.");
    case Cause::readOnly:
        return QStringLiteral("The history file or its folder is read-only, so Quelvox cannot save to it. Make them "
                              "writable again, then restart Quelvox.");
    case Cause::diskFull:
        return QStringLiteral("The disk is full, so Quelvox could not open its history file. Free up some space, "
                              "then restart Quelvox.");
    case Cause::ioError:
        return QStringLiteral("The disk reported an error while Quelvox opened its history file. Check the disk, "
                              "then restart Quelvox.");
    case Cause::newerSchema:
        return QStringLiteral("This history was written by a newer version of Quelvox. Install that version to use "
                              "it again.");
    case Cause::notAFile:
        return QStringLiteral("Something that is not a history file stands where Quelvox keeps its history, so "
                              "Quelvox left it alone.");
    case Cause::damaged:
        return QStringLiteral("The history file is damaged, and Quelvox could not put it aside to start a new one.");
    case Cause::none:
        break;
    }
    return {};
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
    // Said last, so that the folder can close the notice on a line of its own.
    const auto withWhere = [&kept](const QString& text) {
        return kept.fileName().isEmpty()
                   ? text
                   : NoticeFolder::after(text + QStringLiteral(" The damaged copy is kept as \u201C%1\u201D in this "
                                                               "folder:")
                                                    .arg(kept.fileName()),
                                         QDir::toNativeSeparators(kept.absolutePath()));
    };

    if (opening.mode == Mode::rebuilt) {
        notice.title = QStringLiteral("Your history file was damaged");
        const QString recovered =
            entries + words == 0
                ? QStringLiteral("Nothing in it could be read any more, so your history starts empty.")
                : QStringLiteral("Quelvox started a new history with the %1 and %2 that could still be read.")
                      .arg(counted(entries, QStringLiteral("entry"), QStringLiteral("entries")),
                           counted(words, QStringLiteral("word replacement"), QStringLiteral("word replacements")));
        notice.text = withWhere(QStringLiteral("Nothing was deleted. ") + recovered);
        notice.toastText = entries == 0 ? QStringLiteral("Your history file was damaged. Quelvox kept it aside.")
                                        : QStringLiteral("Your history file was damaged. Quelvox kept it aside and "
                                                         "recovered %1.")
                                              .arg(counted(entries, QStringLiteral("entry"), QStringLiteral("entries")));
        return notice;
    }

    // Entries read from a file Quelvox cannot write to are shown: the title says what fails, not that
    // nothing opened.
    const bool shown = entries + words > 0;
    const QString failure = shown ? QStringLiteral("Quelvox cannot save to your history")
                                  : QStringLiteral("Quelvox could not open your history");
    notice.title = failure;
    const QString session =
        shown ? QStringLiteral("Your history is shown, but changes and new dictations are kept only until you quit "
                               "Quelvox.")
              : QStringLiteral("New dictations are kept only until you quit Quelvox.");
    notice.text = withWhere(whyAndRemedy(opening.cause) + QStringLiteral(" The file has not been changed. ") + session);
    notice.toastText = failure + QStringLiteral(". New dictations are kept only until you quit.");
    return notice;
}
