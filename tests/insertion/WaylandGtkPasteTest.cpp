#include "PasterServices.h"
#include "insertion/ClipboardManager.h"
#include "platform/desktop/wayland/VirtualKeyboardSynthesizer.h"
#include "platform/desktop/wayland/WaylandPasteboard.h"
#include "support/Eventually.h"
#include "support/GtkField.h"
#include "support/LogCapture.h"
#include "support/WaylandSession.h"

#include <gtest/gtest.h>

// A GTK program on a Wayland desktop: a headless sway of an ordinary user, the text field of a GTK 3
// program on Wayland (GDK_BACKEND=wayland), and the compositor's virtual keyboard and clipboard (data
// control) as the application uses them. The text lands exactly, typed or pasted, and the user's
// clipboard is theirs afterwards.

namespace {

using namespace std::chrono_literals;

const QString kDictation = QStringLiteral("é ü ß “ ” → ✓ 日本語 😀");
const QByteArray kUsersCopy = "what the user copied";

class WaylandGtkPasteTest : public ::testing::Test, protected PasterServices {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.isReady()) << session.problem().toStdString();
        ASSERT_TRUE(keys.isAvailable());
        ASSERT_TRUE(clipboard.isAvailable());
        defaults.registerDefaults(
            {{QStringLiteral("AppendTrailingSpace"), false}, {QStringLiteral("AutoLearnCorrections"), false}});
        field = std::make_unique<GtkField>(session.waylandGtkField());
        ASSERT_TRUE(field->isRunning()) << "qv-gtk-field did not come up on Wayland";
        ASSERT_TRUE(session.focusWindowOf(field->pid()));
        ASSERT_TRUE(eventually([&] { return field->hasFocus(); })) << "GTK never saw the focus";
        workspace.frontmost =
            FakeApplicationWorkspace::app(QStringLiteral("qv-gtk-field"), QStringLiteral("qv-gtk-field"), field->pid());
        installPaster(keys, &clipboard);
    }

    // Pastes and waits until the field holds `expected`; the field's text.
    QString pasteInto(const QString& text, const QString& expected) {
        CursorPaster::pasteAtCursor(text, workspace.frontmost->bundleID);
        QString got;
        EXPECT_TRUE(eventually([&] { return !CursorPaster::isBusy() && (got = field->text()) == expected; }, 10s))
            << "the field holds " << got.toStdString();
        return got;
    }

    QByteArray usersClipboard() const { return session.runAsUser(QStringLiteral("wl-paste"), {"--no-newline"}); }
    void copyAsTheUser() {
        session.runAsUser(QStringLiteral("wl-copy"), {QStringLiteral("--type"), QStringLiteral("text/plain")},
                          kUsersCopy);
        ASSERT_TRUE(eventually([&] { return usersClipboard() == kUsersCopy; }));
    }

    WaylandSession session{{}};
    const QByteArray display = session.environment().value(QStringLiteral("WAYLAND_DISPLAY")).toUtf8();
    VirtualKeyboardSynthesizer keys{display, true};
    WaylandPasteboard clipboard{display};
    std::unique_ptr<GtkField> field;
};

// Typed by the virtual keyboard, every character lands exactly, after what the field held; the user's
// clipboard is not touched.
TEST_F(WaylandGtkPasteTest, TypedEveryCharacterLandsExactlyAndTheClipboardStaysTheUsers) {
    copyAsTheUser();
    LogCapture log;
    EXPECT_EQ(pasteInto(kDictation, kDictation), kDictation);
    EXPECT_EQ(pasteInto(QStringLiteral(" ok"), kDictation + QStringLiteral(" ok")), kDictation + QStringLiteral(" ok"));
    EXPECT_EQ(log.messages().filter(QStringLiteral("typed")).size(), 2) << log.messages().join('\n').toStdString();
    EXPECT_EQ(usersClipboard(), kUsersCopy);
}

// By the clipboard: a GTK program pastes what the paste put on the compositor's clipboard exactly, and
// what the user had copied comes back. GTK 3 is asked to paste as its Ctrl+V binding does: on this
// headless sway its bindings never see Ctrl+V from a virtual keyboard, ours or wtype's (measured: the
// key arrives as "v" with Control held, nothing pastes), while Qt's do (see the sway end-to-end test).
TEST_F(WaylandGtkPasteTest, ItPastesOurClipboardExactlyAndTheUsersClipboardComesBack) {
    copyAsTheUser();
    // Saved with time to spare, not within the paster's bounds: wl-copy serves each of the five names of its
    // text from a process it forks for that one read, 35-60 ms apiece on two busy cores, so that on a loaded
    // machine the paster's read ran out of time at every try.
    Pasteboard::Limits patient;
    patient.textDeadline = 10s;
    patient.totalDeadline = 10s;
    const Pasteboard::Read saved = clipboard.readClipboard(patient).result();
    ASSERT_EQ(saved.status, Pasteboard::Read::Status::ok);
    clipboard.own(ClipboardManager::content(kDictation, true));
    field->paste();
    QString got;
    EXPECT_TRUE(eventually([&] { return (got = field->text()) == kDictation; }, 10s)) << got.toStdString();

    clipboard.own(saved.content);
    QByteArray restored;
    EXPECT_TRUE(eventually([&] { return (restored = usersClipboard()) == kUsersCopy; }, 10s)) << restored.toStdString();
}

}  // namespace
