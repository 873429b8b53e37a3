#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// One environment variable set for the life of the object (XDG_CURRENT_DESKTOP for a desktop a test plays),
// and then put back as it was: its old value, or unset where it was not set, also when a failed assertion
// leaves the test early. `value` std::nullopt unsets it meanwhile.
class ScopedEnvironmentVariable {
public:
    // Keeps the value it has for now: a test that sets it case by case (set()) gets it back at the end.
    explicit ScopedEnvironmentVariable(const char* name) : m_name(name) {
        if (qEnvironmentVariableIsSet(name)) {
            m_before = qgetenv(name);
        }
    }
    ScopedEnvironmentVariable(const char* name, const std::optional<QByteArray>& value)
        : ScopedEnvironmentVariable(name) {
        set(value);
    }
    ~ScopedEnvironmentVariable() { set(m_before); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

    // Another value while the object lives; the one before it comes back all the same.
    void set(const std::optional<QByteArray>& value) const {
        if (value) {
            qputenv(m_name, *value);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_before;
};
