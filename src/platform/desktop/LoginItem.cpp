#include "platform/desktop/LoginItem.h"

#include "platform/base/Logging.h"
#include "platform/base/QuelvoxProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

QUELVOX_LOGGING_CATEGORY(lcLoginItem, "LoginItem")

namespace {
const QString kEntryName = QStringLiteral("com.quelvox.app.desktop");
const QByteArray kExecKey = QByteArrayLiteral("Exec=");

// What did not happen, then why; in words that fit Settings' switch and the tray's alike.
LoginItem::Change failed(bool enabling, const QString& why) {
    return {false, (enabling ? QStringLiteral("Quelvox could not be set to open at login. ")
                             : QStringLiteral("Quelvox could not stop opening at login. ")) +
                       why};
}

// Whether an Exec value passes `argument` as an argument of its own.
bool passes(const QByteArray& exec, const QString& argument) {
    const QByteArray wanted = argument.toUtf8();
    for (const QByteArray& word : exec.split(' ')) {
        if (word == wanted) {
            return true;
        }
    }
    return false;
}

// The program an Exec value starts: its first word, unescaped, and where that word ends in the value.
struct ExecProgram {
    QString path;
    qsizetype end = 0;
};

std::optional<ExecProgram> execProgram(const QByteArray& exec) {
    // Desktop entries escape twice: the value as a string (\\ for \, \s for a space), then a quoted
    // word (\" \` \$ \\ inside double quotes). Each character after the first step keeps where it ended.
    struct Unescaped {
        char c;
        qsizetype end;
    };
    QList<Unescaped> chars;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (c == '\\' && i + 1 < exec.size()) {
            const char next = exec[++i];
            c = next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        }
        chars.append({c, i + 1});
    }
    QByteArray path;
    qsizetype end = -1;
    if (!chars.isEmpty() && chars.first().c == '"') {
        for (qsizetype j = 1; j < chars.size(); ++j) {
            if (chars[j].c == '"') {
                end = chars[j].end;
                break;
            }
            if (chars[j].c == '\\' && j + 1 < chars.size()) {
                ++j;
            }
            path += chars[j].c;
        }
    } else {
        end = exec.indexOf(' ');
        end = end < 0 ? exec.size() : end;
        path = exec.left(end);
        if (path.contains('\\')) {
            return std::nullopt;  // escapes outside quotes: not a plain path
        }
    }
    if (end < 0 || path.isEmpty() || (end < exec.size() && exec[end] != ' ')) {
        return std::nullopt;
    }
    path.replace("%%", "%");  // a literal percent sign, not a field code
    return ExecProgram{QString::fromUtf8(path), end};
}

// Whether `path` is a program of Quelvox other than `self`. Only a full path counts: a bare name is
// found through PATH, which the user chose.
bool isOtherQuelvox(const QString& path, const QString& self) {
    const QString name = QFileInfo(path).fileName();
    return QDir::isAbsolutePath(path) && (name == QLatin1String("quelvox") || name == QLatin1String("quelvox-app")) &&
           QDir::cleanPath(path) != QDir::cleanPath(self);
}

bool writeEntry(const QString& path, const QByteArray& text, QString* error) {
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly) || entry.write(text) != text.size() || !entry.commit()) {
        *error = entry.errorString();
        return false;
    }
    return true;
}
}  // namespace

LoginItem::LoginItem(QString autostartFolder, QString program)
    : m_folder(std::move(autostartFolder)), m_program(std::move(program)) {}

QString LoginItem::defaultAutostartFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString LoginItem::entryPath() const {
    return QDir(m_folder).filePath(kEntryName);
}

bool LoginItem::isEnabled() const {
    QFile entry(entryPath());
    if (!entry.open(QIODevice::ReadOnly)) {
        return false;
    }
    // A user who set Hidden=true in their desktop's startup settings has turned it off.
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (line.trimmed() == "Hidden=true" || line.trimmed() == "X-GNOME-Autostart-enabled=false") {
            return false;
        }
    }
    return true;
}

QString LoginItem::execValue(const QString& program) {
    // Desktop entry quoting: the argument goes in double quotes, with ", `, $ and \ escaped by a
    // backslash; the whole value is then escaped once more as a string (\\ for \).
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A literal % would start a field code.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

LoginItem::Change LoginItem::setEnabled(bool enabled) {
    if (!enabled) {
        QFile entry(entryPath());
        if (entry.exists() && !entry.remove()) {
            qCWarning(lcLoginItem) << "cannot remove the autostart entry" << entryPath() << entry.errorString();
            return failed(false, QStringLiteral("Quelvox could not remove its autostart entry %1 (%2).")
                                     .arg(entryPath(), entry.errorString()));
        }
        return {true, {}};
    }
    const QString program = m_program.isEmpty() ? QuelvoxProgram::path() : m_program;
    // A line break in the path would end the Exec line and let the rest of the path add lines of its own.
    const bool hasControl = std::any_of(program.begin(), program.end(), [](QChar c) { return c.unicode() < 0x20; });
    if (program.isEmpty() || hasControl) {
        qCWarning(lcLoginItem) << "refusing an autostart entry for an unusable program path";
        return failed(true, QStringLiteral("Quelvox cannot name its own program in an autostart entry: its path is "
                                           "empty or holds a line break."));
    }
    if (!QDir().mkpath(m_folder)) {
        qCWarning(lcLoginItem) << "cannot create the autostart folder" << m_folder;
        return failed(true, QStringLiteral("Quelvox could not create the autostart folder %1.").arg(m_folder));
    }
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Quelvox\n"
                             "Comment=Hold-to-talk dictation\n"
                             "Exec=%1 %2\n"
                             "Icon=com.quelvox.app\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n")
                             .arg(execValue(program), kAtLoginArgument);
    QString error;
    if (!writeEntry(entryPath(), text.toUtf8(), &error)) {
        qCWarning(lcLoginItem) << "cannot write the autostart entry" << entryPath() << error;
        return failed(true,
                      QStringLiteral("Quelvox could not write its autostart entry %1 (%2).").arg(entryPath(), error));
    }
    return {true, {}};
}

bool LoginItem::updateEntry(Program program) {
    if (!isEnabled()) {
        return false;
    }
    QFile entry(entryPath());
    if (!entry.open(QIODevice::ReadOnly)) {
        return false;
    }
    QList<QByteArray> lines = entry.readAll().split('\n');
    entry.close();
    const QString self = m_program.isEmpty() ? QuelvoxProgram::path() : m_program;
    bool inMainGroup = false;
    for (QByteArray& line : lines) {
        if (line.startsWith('[')) {
            inMainGroup = line.trimmed() == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || !line.startsWith(kExecKey)) {
            continue;
        }
        QByteArray exec = line.mid(kExecKey.size()).trimmed();
        const std::optional<ExecProgram> started = execProgram(exec);
        const bool adopt = program == Program::adopted && started && isOtherQuelvox(started->path, self);
        const bool addArgument = !passes(exec, kAtLoginArgument);
        if (!adopt && !addArgument) {
            return false;
        }
        if (adopt) {
            exec = execValue(self).toUtf8() + exec.mid(started->end);
        }
        if (addArgument) {
            exec += ' ' + kAtLoginArgument.toUtf8();
        }
        line = kExecKey + exec;
        QString error;
        if (!writeEntry(entryPath(), lines.join('\n'), &error)) {
            qCWarning(lcLoginItem) << "cannot update the autostart entry" << entryPath() << error;
            return false;
        }
        if (adopt) {
            qCInfo(lcLoginItem) << "the autostart entry now starts" << self << "in place of" << started->path;
        }
        if (addArgument) {
            qCInfo(lcLoginItem) << "the autostart entry now says that it starts Quelvox at login";
        }
        return true;
    }
    return false;
}
