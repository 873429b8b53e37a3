/*
 * Starts a helper process, waits for it to say it is ready, then talks to it in single lines over
 * its standard input and output. The public calls go through command(), which writes one line and
 * blocks until one comes back, so an answer belongs to its command only by order. After a failed
 * start nothing is sent, and callers get empty text or no focus.
 */
#include "GtkField.h"
#include "support/ProcessWaits.h"

#include <QDeadlineTimer>

namespace {

// GTK starts in well under a second; a loaded CI machine gets ten.
constexpr int kAnswerTimeoutMs = 10000;

}  // namespace

GtkField::GtkField(const Options& options) {
    QProcessEnvironment environment =
        options.environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : options.environment;
    // The accessibility bridge would look for an accessibility bus the session may not have.
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    m_process.setProcessEnvironment(environment);
    // Only the error output is forwarded, so toolkit warnings reach the test log without mixing
    // with the answers.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList line = options.wrapper;
    line << (options.program.isEmpty() ? program() : options.program);
    // The first word is run and the rest become its arguments; without a wrapper that word is the
    // program itself.
    m_process.start(line.takeFirst(), line);
    if (!m_process.waitForStarted(kAnswerTimeoutMs)) {
        return;
    }
    QDeadlineTimer deadline(kAnswerTimeoutMs);
    while (!m_process.canReadLine() && !deadline.hasExpired()) {
        m_process.waitForReadyRead(100);
    }
    m_ready = m_process.readLine().trimmed() == "ready";
}

GtkField::~GtkField() {
    stopOrKill(m_process, 3000, "quit\n");
}

QString GtkField::program() {
    return QStringLiteral(QUELVOX_QV_GTK_FIELD);
}

QByteArray GtkField::command(const QByteArray& line) {
    if (!m_ready) {
        return {};
    }
    m_process.write(line + '\n');
    QDeadlineTimer deadline(kAnswerTimeoutMs);
    while (!m_process.canReadLine() && !deadline.hasExpired()) {
        m_process.waitForReadyRead(50);
    }
    if (!m_process.canReadLine() && m_process.state() == QProcess::Running) {
        ADD_FAILURE() << "the GTK field did not answer \"" << line.toStdString() << "\" within " << kAnswerTimeoutMs
                      << " ms";
        return {};
    }
    return m_process.readLine().trimmed();
}

QString GtkField::text() {
    const QByteArray answer = command("text");
    // Hex keeps line breaks in the text from splitting the one-line answer: "text 6869" gives
    // "hi".
    return answer.startsWith("text ") ? QString::fromUtf8(QByteArray::fromHex(answer.mid(5))) : QString();
}

void GtkField::setText(const QString& text) {
    command("set " + text.toUtf8().toHex());
}

bool GtkField::hasFocus() {
    return command("focused") == "focused 1";
}

void GtkField::paste() {
    command("paste");
}
