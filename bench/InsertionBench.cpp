// How long the text of a dictation takes to arrive in another program: from the call of the paste to
// the text read back out of qv-target's field. 2,000 characters go through the clipboard (Ctrl+V), 200
// are typed as keys (accents, symbols, CJK, emoji). On X11 (the test session's X server) with XTest and
// the X11 clipboard, the field read over the accessibility bus as a screen reader would see it; on
// Wayland (a headless sway of its own, qv-target a native Wayland program) with the compositor's virtual
// keyboard and its clipboard (data control), the field read by qv-target itself over its pipe (the
// session has no accessibility bus). Runs inside scripts/test-session.
#include "QtBenchMain.h"
#include "cleanup/CorrectionTracker.h"
#include "core/NotificationManager.h"
#include "insertion/AppProfileManager.h"
#include "insertion/CursorPaster.h"
#include "platform/base/Clock.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/InputTrust.h"
#include "platform/desktop/wayland/VirtualKeyboardSynthesizer.h"
#include "platform/desktop/wayland/WaylandPasteboard.h"
#include "platform/desktop/x11/X11ApplicationWorkspace.h"
#include "platform/desktop/x11/X11Pasteboard.h"
#include "platform/desktop/x11/XTestKeySynthesizer.h"
#include "support/FakeApplicationWorkspace.h"
#include "support/FakeCorrectionPresenter.h"
#include "support/QvTarget.h"
#include "support/WaylandSession.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Gives up on a text that never arrives rather than hanging the run.
constexpr int kArrivalLimitMs = 10000;
constexpr int kSettleMs = 1500;

// What the paste works with besides the keys, the clipboard and the focused program; installed for the
// paste by each route before it is measured.
class PasteServices {
public:
    PasteServices(KeySynthesizer& keys, Pasteboard& pasteboard, ApplicationWorkspace& workspace)
        : m_keys(keys),
          m_pasteboard(pasteboard),
          m_workspace(workspace),
          m_defaults(m_dir.filePath(QStringLiteral("defaults.json"))),
          m_profiles(m_defaults, m_workspace, Clock::system()),
          m_notes(Clock::system()),
          m_tracker({Accessibility::shared(), m_workspace, Clock::system(),
                     [this] { return InputTrust::isTrusted(m_keys, m_workspace); }, &m_presenter}) {
        m_defaults.registerDefaults(
            {{QStringLiteral("AppendTrailingSpace"), false}, {QStringLiteral("AutoLearnCorrections"), false}});
    }

    void install() {
        CursorPaster::install({&m_keys, &m_pasteboard, &Accessibility::shared(), &m_workspace, &m_profiles, &m_defaults,
                               &Clock::system(), &m_notes, &m_tracker});
    }
    UserDefaults& defaults() { return m_defaults; }

private:
    KeySynthesizer& m_keys;
    Pasteboard& m_pasteboard;
    ApplicationWorkspace& m_workspace;
    QTemporaryDir m_dir;
    UserDefaults m_defaults;
    FakeCorrectionPresenter m_presenter;
    AppProfileManager m_profiles;
    NotificationManager m_notes;
    CorrectionTracker m_tracker;
};

// One desktop's route into qv-target's editor.
class Rig {
public:
    virtual ~Rig() = default;
    virtual bool ready() const = 0;
    virtual const char* notReady() const = 0;
    virtual PasteServices& services() = 0;
    virtual QvTarget& target() = 0;
    // How many characters the field holds now.
    virtual qsizetype fieldLength() = 0;

    // Pastes and waits until the field holds `expected` characters; the seconds it took, or -1.
    double pasteAndReadBack(const QString& text, qsizetype expected) {
        const SteadyClock::time_point start = SteadyClock::now();
        CursorPaster::pasteAtCursor(text, std::nullopt);
        const QDeadlineTimer deadline(kArrivalLimitMs);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            if (fieldLength() >= expected) {
                return std::chrono::duration<double>(SteadyClock::now() - start).count();
            }
        }
        return -1;
    }
    // Lets the paste finish and the clipboard come back (a second after Ctrl+V) before the next one.
    void settle() {
        const QDeadlineTimer deadline(kSettleMs);
        while (CursorPaster::isBusy() || !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }
};

// XTest, the X11 clipboard and the X11 focus on the test session's X server; the field read over the
// accessibility bus.
class X11Rig final : public Rig {
public:
    X11Rig() {
        if (!m_target.isRunning() || !m_target.focus(QStringLiteral("editor"))) {
            return;
        }
        const QDeadlineTimer deadline(kArrivalLimitMs);
        while (!m_field && !deadline.hasExpired()) {
            m_field = Accessibility::shared().focusedElement(m_target.pid()).result().element;
        }
    }

    bool ready() const override { return m_field != nullptr; }
    const char* notReady() const override {
        return "qv-target is not on the accessibility bus (run inside scripts/test-session)";
    }
    PasteServices& services() override { return m_services; }
    QvTarget& target() override { return m_target; }
    qsizetype fieldLength() override { return Accessibility::shared().readField(m_field, 1 << 20).result().length; }

private:
    XTestKeySynthesizer m_keys;
    X11Pasteboard m_pasteboard;
    X11ApplicationWorkspace m_workspace;
    PasteServices m_services{m_keys, m_pasteboard, m_workspace};
    QvTarget m_target;
    AccessibleElementRef m_field;
};

// The compositor's virtual keyboard and clipboard on a headless sway; qv-target a native Wayland program
// that says itself what its field holds.
class WaylandRig final : public Rig {
public:
    WaylandRig() {
        if (!m_session.isReady() || !m_keys.isAvailable() || !m_pasteboard.isAvailable()) {
            return;
        }
        m_target = std::make_unique<QvTarget>(m_session.waylandTarget());
        m_workspace.frontmost =
            FakeApplicationWorkspace::app(QStringLiteral("qv-target"), QStringLiteral("qv-target"), m_target->pid());
        m_ready = m_session.focusTarget(*m_target, QStringLiteral("editor"));
    }

    bool ready() const override { return m_ready; }
    const char* notReady() const override {
        return "no headless sway with a virtual keyboard, data control and qv-target on it (see tests' WaylandSession)";
    }
    PasteServices& services() override { return m_services; }
    QvTarget& target() override { return *m_target; }
    qsizetype fieldLength() override { return m_target->text(QStringLiteral("editor")).size(); }

private:
    WaylandSession m_session{{}};
    const QByteArray m_display = m_session.environment().value(QStringLiteral("WAYLAND_DISPLAY")).toUtf8();
    VirtualKeyboardSynthesizer m_keys{m_display, true};
    WaylandPasteboard m_pasteboard{m_display};
    FakeApplicationWorkspace m_workspace;
    PasteServices m_services{m_keys, m_pasteboard, m_workspace};
    std::unique_ptr<QvTarget> m_target;
    bool m_ready = false;
};

Rig& x11() {
    static X11Rig instance;
    return instance;
}

Rig& wayland() {
    static WaylandRig instance;
    return instance;
}

void measure(benchmark::State& state, Rig& rig, const QString& text, bool viaClipboard) {
    if (!rig.ready()) {
        state.SkipWithError(rig.notReady());
        return;
    }
    rig.services().install();
    rig.services().defaults().setBool(QStringLiteral("UseClipboardPaste"), viaClipboard);
    for (auto _ : state) {
        rig.target().setText(QStringLiteral("editor"), {});
        const double seconds = rig.pasteAndReadBack(text, text.size());
        if (seconds < 0) {
            state.SkipWithError("the text did not arrive");
            return;
        }
        state.SetIterationTime(seconds);
        rig.settle();  // the clipboard comes back before the next paste saves it
    }
}

QString pasted() {
    QString text;
    while (text.size() < 2000) {
        text += QStringLiteral("Deploy the service to the staging cluster, then check the logs. ");
    }
    return text.left(2000);
}

QString typed() {
    QString text;
    while (text.size() < 190) {
        text += QStringLiteral("quick notes about the deploy ");
    }
    text = text.left(190) + QStringLiteral(" café → ✓");  // a few beyond the layout's keys
    return text.left(200);
}

void BM_Paste2000Characters(benchmark::State& state) {
    measure(state, x11(), pasted(), true);
}

void BM_Type200Characters(benchmark::State& state) {
    measure(state, x11(), typed(), false);
}

void BM_WaylandPaste2000Characters(benchmark::State& state) {
    measure(state, wayland(), pasted(), true);
}

void BM_WaylandType200Characters(benchmark::State& state) {
    measure(state, wayland(), typed(), false);
}

}  // namespace

BENCHMARK(BM_Paste2000Characters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Type200Characters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WaylandPaste2000Characters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WaylandType200Characters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return runQtBenchmarks<QApplication>(argc, argv, QStringLiteral("com.quelvox.app.*=false"));
}
