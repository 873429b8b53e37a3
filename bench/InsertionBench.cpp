// How long the text of a dictation takes to arrive in another program: from the call of the paste to
// the text read back out of qv-target's field over the accessibility bus, as a screen reader would see
// it. 2,000 characters go through the clipboard (Ctrl+V), 200 are typed as keys (some through borrowed
// key codes). Runs inside scripts/test-session, on its X server and accessibility bus.
#include "QtBenchMain.h"
#include "cleanup/CorrectionTracker.h"
#include "core/NotificationManager.h"
#include "insertion/AppProfileManager.h"
#include "insertion/CursorPaster.h"
#include "platform/base/Clock.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/InputTrust.h"
#include "platform/desktop/x11/X11ApplicationWorkspace.h"
#include "platform/desktop/x11/X11Pasteboard.h"
#include "platform/desktop/x11/XTestKeySynthesizer.h"
#include "support/FakeCorrectionPresenter.h"
#include "support/QvTarget.h"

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

class Rig {
public:
    Rig()
        : m_defaults(m_dir.filePath(QStringLiteral("defaults.json"))),
          m_profiles(m_defaults, m_workspace, Clock::system()),
          m_notes(Clock::system()),
          m_tracker({Accessibility::shared(), m_workspace, Clock::system(),
                     [this] { return InputTrust::isTrusted(m_keys, m_workspace); }, &m_presenter}) {
        m_defaults.registerDefaults(
            {{QStringLiteral("AppendTrailingSpace"), false}, {QStringLiteral("AutoLearnCorrections"), false}});
        CursorPaster::install({&m_keys, &m_pasteboard, &Accessibility::shared(), &m_workspace, &m_profiles, &m_defaults,
                               &Clock::system(), &m_notes, &m_tracker});
        if (!m_target.isRunning() || !m_target.focus(QStringLiteral("editor"))) {
            return;
        }
        const QDeadlineTimer deadline(kArrivalLimitMs);
        while (!m_field && !deadline.hasExpired()) {
            m_field = Accessibility::shared().focusedElement(m_target.pid()).result().element;
        }
    }

    bool ready() const { return m_field != nullptr; }
    QvTarget& target() { return m_target; }

    // Pastes and waits until the field holds `expected` characters; the seconds it took, or -1.
    double pasteAndReadBack(const QString& text, qsizetype expected) {
        const SteadyClock::time_point start = SteadyClock::now();
        CursorPaster::pasteAtCursor(text, std::nullopt);
        const QDeadlineTimer deadline(kArrivalLimitMs);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            const AccessibleField field = Accessibility::shared().readField(m_field, 1 << 20).result();
            if (field.length >= expected) {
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
    UserDefaults& defaults() { return m_defaults; }

private:
    QTemporaryDir m_dir;
    UserDefaults m_defaults;
    XTestKeySynthesizer m_keys;
    X11Pasteboard m_pasteboard;
    X11ApplicationWorkspace m_workspace;
    FakeCorrectionPresenter m_presenter;
    AppProfileManager m_profiles;
    NotificationManager m_notes;
    CorrectionTracker m_tracker;
    QvTarget m_target;
    AccessibleElementRef m_field;
};

Rig& rig() {
    static Rig instance;
    return instance;
}

void measure(benchmark::State& state, const QString& text, bool viaClipboard) {
    if (!rig().ready()) {
        state.SkipWithError("qv-target is not on the accessibility bus (run inside scripts/test-session)");
        return;
    }
    rig().defaults().setBool(QStringLiteral("UseClipboardPaste"), viaClipboard);
    for (auto _ : state) {
        rig().target().setText(QStringLiteral("editor"), {});
        const double seconds = rig().pasteAndReadBack(text, text.size());
        if (seconds < 0) {
            state.SkipWithError("the text did not arrive");
            return;
        }
        state.SetIterationTime(seconds);
        rig().settle();  // the clipboard comes back before the next paste saves it
    }
}

void BM_Paste2000Characters(benchmark::State& state) {
    QString text;
    while (text.size() < 2000) {
        text += QStringLiteral("Deploy the service to the staging cluster, then check the logs. ");
    }
    measure(state, text.left(2000), true);
}

void BM_Type200Characters(benchmark::State& state) {
    QString text;
    while (text.size() < 190) {
        text += QStringLiteral("quick notes about the deploy ");
    }
    text = text.left(190) + QStringLiteral(" café → ✓");  // a few beyond the layout's keys
    measure(state, text.left(200), false);
}

}  // namespace

BENCHMARK(BM_Paste2000Characters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Type200Characters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return runQtBenchmarks<QApplication>(argc, argv, QStringLiteral("com.quelvox.app.*=false"));
}
