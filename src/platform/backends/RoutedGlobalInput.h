#pragma once

#include "platform/desktop/GlobalInput.h"
#include "platform/desktop/InputRoute.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Global input on a desktop that does not show us every key (Wayland): the best route that works now,
// in this order — the keyboards' own devices (when the user opted in and may read them), the shortcuts
// the desktop binds for us (the GlobalShortcuts portal), and always the running copy's commands, which
// the user binds to keys in the desktop's own settings. A route that stops working hands over to the
// next one; one that works again takes back over. The route in use, and why, goes to the log and to
// DesktopRoutes for the tray and the settings.
//
// Everything asked of global input (grabs, the recording key, the buttons) goes to every route that
// runs, so that a route taking over is ready; reports come from the route in use only.
class RoutedGlobalInput final : public GlobalInput {
    Q_OBJECT

public:
    // Why a route cannot run now, and what the user could do about it.
    struct Refusal {
        QString reason;
        QString missingConsent;  // empty when no consent of the user's would help
        QString note;            // what the user should know of it (GlobalInput::bindingNote()); may be empty
    };
    struct Route {
        InputRoute::Kind kind = InputRoute::Kind::command;
        // Makes the route; nothing, and `refusal` filled in, when it cannot run now.
        std::function<std::unique_ptr<GlobalInput>(Refusal* refusal)> make;
    };

    // `routes` in order of preference; the command route follows them all. `desktop` names the desktop
    // in the route's description.
    RoutedGlobalInput(std::vector<Route> routes, QString desktop, QObject* parent = nullptr);
    ~RoutedGlobalInput() override;

    // Replaces the routes (a setting changed) and chooses again.
    void setRoutes(std::vector<Route> routes);
    // Tries the routes that are not running again (the desktop's portal came back).
    void retry();

    bool isActive() const override { return true; }
    GrabOutcome grab(int grabId, QKeyCombination combination, const QString& name) override;
    void ungrab(int grabId) override;
    void setButtonsWatched(bool watched) override;
    void setRecordingKeys(const std::vector<GlobalKey>& keys) override;
    QMap<QString, QString> boundTriggers() const override;
    QString bindingNote() const override;
    Modifiers heldModifiers() const override;

    InputRoute route() const { return m_route; }

private:
    struct Running {
        Route route;
        std::unique_ptr<GlobalInput> input;  // null while the route cannot run
        bool ready = false;
        Refusal refusal;  // why it does not run
    };

    void start(Running& running);
    void configure(GlobalInput& input);
    void choose();
    void use(GlobalInput* input);
    void publish();

    std::vector<Running> m_routes;
    QString m_desktop;
    GlobalInput* m_inUse = nullptr;
    std::vector<QMetaObject::Connection> m_forwarding;
    InputRoute m_route;

    struct Grab {
        QKeyCombination combination;
        QString name;
    };
    std::map<int, Grab> m_grabs;
    std::optional<std::vector<GlobalKey>> m_recordingKeys;  // until told, routes are not told either
    bool m_buttonsWatched = false;
};
