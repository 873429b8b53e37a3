#pragma once

#include <QDebug>
#include <QLoggingCategory>
#include <QString>

#include <string_view>

// Every component logs under its own category "com.quelvox.app.<Component>":
//   QUELVOX_LOGGING_CATEGORY(lcRecorder, "Recorder")   // in the component's .cpp
#define QUELVOX_LOGGING_CATEGORY(name, component)          \
    namespace {                                            \
    Q_LOGGING_CATEGORY(name, "com.quelvox.app." component) \
    }

// Dictated text, field contents and clipboard contents never reach a log: callers log a PrivateText,
// which keeps nothing of the text but its length, so there is nothing to leak if a line is misused.
class PrivateText {
public:
    explicit PrivateText(const QString& text) : m_length(text.size()) {}
    explicit PrivateText(std::string_view utf8) : m_length(static_cast<qsizetype>(utf8.size())) {}

    qsizetype length() const { return m_length; }

private:
    qsizetype m_length;
};

inline PrivateText privateText(const QString& text) {
    return PrivateText(text);
}

QDebug operator<<(QDebug debug, const PrivateText& text);

namespace Logging {
// The process-wide format: time, level, category, message.
void install();
}  // namespace Logging
