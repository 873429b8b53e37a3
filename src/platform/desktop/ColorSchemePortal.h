#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <optional>

// The desktop's light or dark preference, from the freedesktop settings portal ("color-scheme" in
// "org.freedesktop.appearance": 1 prefers dark, 2 prefers light, 0 has no preference). The value is
// read once when the portal appears and then follows its SettingChanged signal, so asking costs
// nothing. Main thread only.
class ColorSchemePortal : public QObject {
    Q_OBJECT

public:
    enum class Scheme { noPreference = 0, preferDark = 1, preferLight = 2 };

    explicit ColorSchemePortal(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    static ColorSchemePortal& shared();

    // What the portal last said; nothing while there is no portal or before its first answer.
    std::optional<Scheme> scheme() const { return m_scheme; }
    // Most Linux panels are dark, so anything short of an explicit light preference counts as dark.
    bool prefersDark() const { return m_scheme != Scheme::preferLight; }
    // Whether the first question to the portal has had its answer (or failed, or there was no bus): what
    // scheme() says from then on is what the desktop says.
    bool hasAnswered() const { return m_answered; }

Q_SIGNALS:
    void schemeChanged();
    // Once, when hasAnswered() turns true.
    void answered();

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readScheme();
    void setScheme(std::optional<Scheme> scheme);
    void markAnswered();

    QDBusConnection m_bus;
    std::optional<Scheme> m_scheme;
    bool m_answered = false;
};
