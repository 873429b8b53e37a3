#pragma once

#include "platform/desktop/GlobalInput.h"
#include "platform/desktop/portal/PortalShortcut.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <map>
#include <vector>

// Global input through the desktop's GlobalShortcuts portal (KDE Plasma, GNOME 48 and later, Hyprland):
// the desktop binds keys to shortcuts of ours and tells us when they go down and up. Nothing else of the
// keyboard is seen. It binds "dictate" (the recording key), "cancel" and every grabbed shortcut under
// its name, each with the key the user chose as the preferred trigger; the desktop may ask the user and
// bind another key, which it reports as the trigger's description.
//
// A desktop that reports no releases is noticed at the second press of a shortcut that never came up:
// that press ends the first, and from then on each press counts as a press and its release at once.
class PortalGlobalInput final : public GlobalInput {
    Q_OBJECT

public:
    static inline const QString kDictateId = QStringLiteral("dictate");
    static inline const QString kCancelId = QStringLiteral("cancel");

    explicit PortalGlobalInput(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalGlobalInput() override;

    // Opens a session and binds the shortcuts, once the recording key is known; ends in routeReady() or
    // routeFailed().
    void start();

    // While the desktop has our shortcuts bound.
    bool isActive() const override { return m_ready && !m_failed; }
    GrabOutcome grab(int grabId, QKeyCombination combination, const QString& name) override;
    void ungrab(int grabId) override;
    void setRecordingKeys(const std::vector<GlobalKey>& keys) override;

    QMap<QString, QString> boundTriggers() const override { return m_triggers; }

    // The steady-clock seconds of a portal timestamp: microseconds since the Unix epoch as the
    // interface says, or milliseconds as some desktops send; the moment of arrival when it is neither.
    static double steadySeconds(quint64 timestamp);

private Q_SLOTS:
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);
    void onDeactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                       const QVariantMap& options);
    void onShortcutsChanged(const QDBusObjectPath& session, const QList<PortalShortcut>& shortcuts);
    void onSessionClosed();

private:
    struct Grab {
        QString name;
        QKeyCombination combination;
    };
    // What a session binds: id → preferred trigger (empty: none).
    using Bindings = std::map<QString, QString>;

    Bindings wantedBindings() const;
    void scheduleBind();
    QCoro::Task<> bind();
    void closeSession();
    void subscribe(bool on);
    void takeBound(const QList<PortalShortcut>& shortcuts);
    void fail(const QString& reason);
    void releaseHeld(double time);
    void report(const QString& id, bool pressed, double time);

    QDBusConnection m_bus;
    std::map<int, Grab> m_grabs;
    std::map<int, GrabOutcome> m_outcomes;
    std::vector<GlobalKey> m_recordingKeys;
    QString m_session;
    Bindings m_askedBindings;
    QSet<QString> m_bound;
    QMap<QString, QString> m_triggers;
    QSet<QString> m_held;
    bool m_noReleases = false;
    bool m_started = false;
    bool m_keysKnown = false;
    bool m_ready = false;
    bool m_failed = false;
    bool m_binding = false;
    bool m_bindScheduled = false;
};
