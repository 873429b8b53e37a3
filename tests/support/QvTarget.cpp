/*
 * Drives a separate target program through a line protocol: a command goes to its standard input
 * and one line of JSON comes back on its standard output. The constructor turns the options into
 * environment and arguments, then waits for a line containing "ready". After that the methods go
 * through command(), which reads one reply per request, so every command sent must be answered by
 * exactly one line.
 */
#include "QvTarget.h"

#include "Eventually.h"
#include "support/ProcessWaits.h"
#include "support/XTestInput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcessEnvironment>

namespace {

// QJsonDocument takes an array or object at the top, so the text is wrapped in an array and the
// brackets are cut off: a"b becomes ["a\"b"] and then "a\"b". Line breaks come out escaped, which
// matters because a raw one would end the command.
QString quoted(const QString& text) {
    // A JSON string on one line.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

QvTarget::QvTarget() : QvTarget(Options{}) {}

QvTarget::QvTarget(const Options& options) {
    // A non-empty environment replaces the system's instead of adding to it, so the caller must
    // supply all the program needs.
    QProcessEnvironment environment =
        options.environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : options.environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), options.platform);
    if (options.accessibilityAlwaysOn) {
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    } else {
        // Removed explicitly because the test's own environment may carry it.
        environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    }
    if (!options.display.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(options.display));
    }
    m_process.setProcessEnvironment(environment);
    // Errors go to the test's own error output, leaving standard output to the protocol.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--class"), options.windowClass};
    if (options.slowPasteMs > 0) {
        arguments << QStringLiteral("--slow-paste") << QString::number(options.slowPasteMs);
    }
    if (options.terminal) {
        arguments << QStringLiteral("--terminal");
    }
    if (!options.desktopFile.isEmpty()) {
        arguments << QStringLiteral("--desktop-file") << options.desktopFile;
    }
    if (!options.gtkApplicationId.isEmpty()) {
        arguments << QStringLiteral("--gtk-application-id") << options.gtkApplicationId;
    }
    if (!options.iconColour.isEmpty()) {
        arguments << QStringLiteral("--icon-colour") << options.iconColour;
    }
    // The first word becomes the program: the wrapper when there is one, otherwise the target
    // itself.
    QStringList line = options.wrapper;
    line << (options.program.isEmpty() ? program() : options.program) << arguments;
    m_process.start(line.takeFirst(), line);
    if (!m_process.waitForStarted(10000)) {
        return;
    }
    // Waits for a whole line, since readable data may be only part of one.
    QDeadlineTimer deadline(10000);
    while (!m_process.canReadLine() && !deadline.hasExpired()) {
        m_process.waitForReadyRead(100);
    }
    // Without the ready line m_ready stays false, and command() then returns an empty object
    // without writing.
    m_ready = m_process.readLine().contains("ready");
}

QvTarget::~QvTarget() {
    stopOrKill(m_process, 3000, "quit\n");
}

QString QvTarget::program() {
    return QStringLiteral(QUELVOX_QV_TARGET);
}

QJsonObject QvTarget::command(const QString& line) {
    if (!m_ready) {
        return {};
    }
    m_process.write(line.toUtf8() + '\n');
    QDeadlineTimer deadline(10000);
    while (!m_process.canReadLine() && !deadline.hasExpired()) {
        m_process.waitForReadyRead(50);
    }
    // Only a program still running fails the test here. One that has ended falls through, and text
    // that does not parse gives an empty object.
    if (!m_process.canReadLine() && m_process.state() == QProcess::Running) {
        ADD_FAILURE() << "qv-target did not answer \"" << line.toStdString() << "\" within 10 s";
        return {};
    }
    return QJsonDocument::fromJson(m_process.readLine()).object();
}

unsigned long QvTarget::window() {
    // Zero stands for not known yet, so a failed query is repeated on the next call while a good
    // id is kept.
    if (m_window == 0) {
        m_window = command(QStringLiteral("window")).value(QStringLiteral("window")).toString().toULong();
    }
    return m_window;
}

bool QvTarget::focus(const QString& field) {
    const unsigned long id = window();
    if (!m_ready || id == 0) {
        return false;
    }
    XTestInput x11;
    x11.focus(id);
    command(QStringLiteral("focus ") + field);
    // The field has the focus once the window has the X input focus and Qt moved it there.
    return eventually(
        [&] { return x11.focusIsWithin(id) && print().value(QStringLiteral("focus")).toString() == field; });
}

// Unlike focus(), leaves the X input focus alone and checks only what the program reports.
bool QvTarget::focusWithin(const QString& field) {
    command(QStringLiteral("focus ") + field);
    return eventually([&] { return print().value(QStringLiteral("focus")).toString() == field; });
}

void QvTarget::setText(const QString& field, const QString& text) {
    // Quoting keeps text with spaces or line breaks in one command.
    command(QStringLiteral("set %1 %2").arg(field, quoted(text)));
}

void QvTarget::setCursor(const QString& field, int utf16Offset) {
    command(QStringLiteral("cursor %1 %2").arg(field).arg(utf16Offset));
}

void QvTarget::select(const QString& field, int start, int end) {
    command(QStringLiteral("select %1 %2 %3").arg(field).arg(start).arg(end));
}

QString QvTarget::text(const QString& field) {
    // A field missing from the reply reads as empty text, just like an empty field.
    return print().value(field).toString();
}

QJsonObject QvTarget::print() {
    return command(QStringLiteral("print"));
}

// A null pointer leaves its format out, whereas a pointer to an empty value still offers it. The
// image travels as base64 because JSON cannot hold raw bytes, and the compact form keeps the
// command on one line.
void QvTarget::ownClipboard(const QString* text, const QString* html, const QByteArray* png) {
    QJsonObject content;
    if (text != nullptr) {
        content.insert(QStringLiteral("text"), *text);
    }
    if (html != nullptr) {
        content.insert(QStringLiteral("html"), *html);
    }
    if (png != nullptr) {
        content.insert(QStringLiteral("png"), QString::fromLatin1(png->toBase64()));
    }
    command(QStringLiteral("own-clipboard ") +
            QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
}
