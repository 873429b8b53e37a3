#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class Accessibility;
class ApplicationWorkspace;
class GlobalInput;
class KeySynthesizer;
class Pasteboard;
class QObject;

// The implementations of the desktop interfaces that this session offers. The interfaces know none of
// them: the code that knows every back-end picks them once at start and installs their makers here, and
// each interface's shared() makes its own on first use. Running without an install is a programming error
// for the interfaces that have no inactive kind.
struct DesktopBackends {
    std::function<Accessibility*()> accessibility;
    std::function<ApplicationWorkspace*()> applicationWorkspace;
    std::function<GlobalInput*()> globalInput;
    std::function<KeySynthesizer*()> keySynthesizer;
    std::function<Pasteboard*()> pasteboard;
    std::function<QCoro::Task<std::optional<QString>>(std::chrono::milliseconds timeout)> readPrimarySelection;
    // Calls `desktopSwitched` whenever the user moves to another virtual desktop, for as long as `owner`
    // lives.
    std::function<void(QObject* owner, std::function<void()> desktopSwitched)> watchDesktopSwitches;
    // Starts following the GTK theme the desktop's settings daemon publishes: calls `changed` whenever it
    // changes, for as long as `owner` lives, and gives the getter of its present name (nothing while no
    // daemon publishes one).
    std::function<std::function<std::optional<QString>()>(QObject* owner, std::function<void()> changed)>
        watchGtkThemeName;

    // Replaces the makers; instances already made stay.
    static void install(DesktopBackends backends);
    static const DesktopBackends& installed();
    // The maker of `member`, ending the process with a clear message when nothing was installed.
    template <typename Maker>
    static const Maker& require(Maker DesktopBackends::*member, const char* what) {
        const Maker& maker = installed().*member;
        if (!maker) {
            missing(what);
        }
        return maker;
    }

private:
    [[noreturn]] static void missing(const char* what);
};
