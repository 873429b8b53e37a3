#pragma once

#include "platform/desktop/GlobalInput.h"
#include "platform/desktop/portal/HeldShortcuts.h"
#include "platform/desktop/portal/PortalShortcut.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <map>
#include <optional>
#include <vector>

// Global input through the desktop's GlobalShortcuts portal (KDE Plasma, GNOME 48 and later, Hyprland):
// the desktop binds keys to shortcuts of ours and tells us when they go down and up. Nothing else of the
// keyboard is seen. It binds "dictate" (the recording key), "cancel" and every grabbed shortcut under
// its name, each with the key the user chose as the preferred trigger; the desktop may ask the user and
// bind another key, which it reports as the trigger's description. A desktop that cannot bind a modifier
// key alone (Plasma) is asked for a combination instead.
//
// The shortcuts go with the session's creation as well as with the binding: Plasma 5.27 binds only
// those (its BindShortcuts answers success with an empty list). What the desktop really bound is read
// back (from the binding's answer, else by listing the session's shortcuts), and the route works only
// when a dictation shortcut got a key: otherwise it fails and the next route takes over.
//
// Repeated presses without a release are one held key (see HeldShortcuts).
class PortalGlobalInput final : public GlobalInput {
    Q_OBJECT

public:
    static inline const QString kDictateId = QStringLiteral("dictate");
    static inline const QString kCancelId = QStringLiteral("cancel");
    // What a desktop that cannot bind a modifier key alone is asked for instead, and how the user reads it.
    static inline const QString kProposedTrigger = QStringLiteral("CTRL+ALT+d");
    static inline const QString kProposedTriggerText = QStringLiteral("Ctrl+Alt+D");

    struct Options {
        // The desktop's own name for the user ("Plasma"); empty when it names none.
        QString desktop;
        // Whether the desktop binds a modifier key alone (Right Control) as a shortcut.
        bool bindsLoneModifiers = true;
    };

    // Whether a desktop binds a modifier key alone, by its name (DesktopSession::desktopName()).
    static bool bindsLoneModifiers(const QString& desktop);

    explicit PortalGlobalInput(QDBusConnection bus, QObject* parent = nullptr);
    PortalGlobalInput(QDBusConnection bus, Options options, QObject* parent = nullptr);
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
    QString bindingNote() const override { return m_note; }
    // Held while a bound shortcut is down; once it came up the desktop tells nothing of the modifiers.
    Modifiers heldModifiers() const override {
        return m_heldShortcuts.isAnyHeld() ? Modifiers::held : Modifiers::unknown;
    }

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
    QString desktopText() const;
    void scheduleBind();
    QCoro::Task<> bind();
    QCoro::Task<std::optional<QList<PortalShortcut>>> listShortcuts();
    void closeSession();
    void subscribe(bool on);
    void takeBound(const QList<PortalShortcut>& shortcuts);
    // Whether a shortcut that starts dictations was asked for and got no key from the desktop.
    bool dictationUnbound() const;
    void failUnbound();
    void fail(const QString& reason);
    void releaseHeld(double time);
    void report(const std::vector<HeldShortcuts::Report>& reports);
    void report(const QString& id, bool pressed, double time);

    QDBusConnection m_bus;
    Options m_options;
    std::map<int, Grab> m_grabs;
    std::map<int, GrabOutcome> m_outcomes;
    std::vector<GlobalKey> m_recordingKeys;
    QString m_session;
    Bindings m_askedBindings;
    QSet<QString> m_bound;
    QMap<QString, QString> m_triggers;
    QString m_note;
    HeldShortcuts m_heldShortcuts;
    bool m_started = false;
    bool m_keysKnown = false;
    bool m_ready = false;
    bool m_failed = false;
    bool m_binding = false;
    bool m_bindScheduled = false;
};
