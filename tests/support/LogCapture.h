#pragma once

#include <QByteArray>
#include <QMutex>
#include <QStringList>

#include <QtGlobal>

// Collects what the app logs while it lives, for tests that check what is logged (and that nothing
// private is). With a category, only that category's messages are kept; without, every category of
// the app ("com.quelvox.app.*").
class LogCapture {
public:
    explicit LogCapture(QByteArray category = {}) : m_category(std::move(category)) {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages as they were logged.
    QStringList messages() const {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }
    // Only the warnings' messages.
    QStringList warnings() const {
        QMutexLocker lock(&m_mutex);
        return m_warnings;
    }
    // Each message as "<category> <level>: <message>".
    QStringList lines() const {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    QStringList linesOf(const QString& component) const {
        return lines().filter(QStringLiteral("com.quelvox.app.") + component + QLatin1Char(' '));
    }
    QString everything() const { return messages().join(QLatin1Char('\n')); }
    bool contains(const QString& text) const {
        const QStringList all = messages();
        for (const QString& message : all) {
            if (message.contains(text)) {
                return true;
            }
        }
        return false;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        LogCapture* self = s_current;
        if (self == nullptr) {
            return;
        }
        const QByteArrayView category(context.category);
        if (self->m_category.isEmpty() ? !category.startsWith("com.quelvox.app.") : category != self->m_category) {
            return;
        }
        static const char* const kLevels[] = {"debug", "warning", "critical", "fatal", "info"};
        QMutexLocker lock(&self->m_mutex);
        self->m_messages << message;
        if (type == QtWarningMsg) {
            self->m_warnings << message;
        }
        self->m_lines << QStringLiteral("%1 %2: %3")
                             .arg(QString::fromLatin1(context.category), QString::fromLatin1(kLevels[type]), message);
    }

    inline static LogCapture* s_current = nullptr;
    QByteArray m_category;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
    QStringList m_warnings;
    QStringList m_lines;
};
