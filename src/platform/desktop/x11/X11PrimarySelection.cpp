/*
 * Runs the blocking selection read on Qt's global thread pool and suspends the coroutine until it
 * is done, so the calling thread can go on with other work. Text comes back as a QString. The
 * other outcomes differ only in what is logged: they all leave the switch and end as nullopt, so
 * the caller cannot tell them apart.
 */
#include "platform/desktop/x11/X11PrimarySelection.h"

#include "platform/base/Logging.h"
#include "platform/desktop/x11/X11SelectionReader.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

QUELVOX_LOGGING_CATEGORY(lcPrimarySelection, "PrimarySelection")

namespace X11PrimarySelection {

QCoro::Task<std::optional<QString>> readText(std::chrono::milliseconds timeout) {
    // Off the main thread: an owner may take the whole timeout to answer.
    const QFuture<X11SelectionReader::Result> reading =
        QtConcurrent::run([timeout] { return X11SelectionReader::readPrimary(nullptr, timeout); });
    const X11SelectionReader::Result result = co_await reading;
    switch (result.outcome) {
    // A selection whose text is empty still counts as text: it returns an empty string, not
    // nullopt.
    case X11SelectionReader::Outcome::text: {
        const QString text = QString::fromUtf8(result.utf8.data(), static_cast<qsizetype>(result.utf8.size()));
        qCDebug(lcPrimarySelection) << "read the selection:" << privateText(text);
        co_return text;
    }
    case X11SelectionReader::Outcome::noOwner:
        qCDebug(lcPrimarySelection) << "nothing is selected";
        break;
    case X11SelectionReader::Outcome::noText:
        qCDebug(lcPrimarySelection) << "the selection is not text";
        break;
    case X11SelectionReader::Outcome::timedOut:
        qCInfo(lcPrimarySelection) << "the selection's owner did not answer in time";
        break;
    case X11SelectionReader::Outcome::noDisplay:
        qCInfo(lcPrimarySelection) << "no X11 display to read the selection from";
        break;
    }
    co_return std::nullopt;
}

}  // namespace X11PrimarySelection
