#include "platform/desktop/wayland/VirtualKeyboardSynthesizer.h"
#include "platform/desktop/wayland/WaylandPasteboard.h"

#include "support/Eventually.h"
#include "support/ProcessWaits.h"
#include "support/QvTarget.h"
#include "support/WaylandSession.h"

#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

// The Wayland clipboard through the compositor's data control, on a headless sway of an ordinary user:
// what Wayland programs copied (qv-target on Wayland, wl-copy) read in every type, our own content
// served to them (wl-paste, a paste by Ctrl+V into qv-target), and the moment another program copies.

namespace {

using namespace std::chrono_literals;

class WaylandPasteboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.isReady()) << session.problem().toStdString();
        ASSERT_TRUE(pasteboard.isAvailable());
    }

    // Runs a wl-clipboard command as the session's user; its output. wl-copy stays to serve its copy.
    QByteArray run(const QString& program, QStringList arguments, const QByteArray& input = {}) {
        QProcess& process = *m_processes.emplace_back(std::make_unique<QProcess>());
        process.setProcessEnvironment(session.environment());
        QStringList line = session.asUser();
        line << program << arguments;
        process.start(line.takeFirst(), line);
        process.write(input);
        process.closeWriteChannel();
        if (program == QLatin1String("wl-copy")) {
            expectFinished(process, 10000);  // it forks a server of its own and returns
            return {};
        }
        expectFinished(process, 10000);
        return process.readAllStandardOutput();
    }

    // Everything the clipboard holds, with time to spare: wl-copy serves each of the five names of its text
    // from a process it forks for that one read, 35-60 ms apiece on two busy cores, past the paster's bounds.
    Pasteboard::Read read() {
        Pasteboard::Limits patient;
        patient.textDeadline = std::chrono::seconds(10);
        patient.totalDeadline = std::chrono::seconds(10);
        QFuture<Pasteboard::Read> future = pasteboard.readClipboard(patient);
        future.waitForFinished();
        return future.result();
    }

    static QByteArray flavour(const Pasteboard::Read& read, const QString& mimeType) {
        for (const PasteboardItem& item : read.content) {
            if (item.target == mimeType) {
                return item.data;
            }
        }
        return {};
    }

    WaylandSession session{{}};
    WaylandPasteboard pasteboard{session.environment().value(QStringLiteral("WAYLAND_DISPLAY")).toUtf8()};
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(WaylandPasteboardTest, EveryTypeAWaylandProgramCopiedIsRead) {
    QvTarget target(session.waylandTarget());
    ASSERT_TRUE(session.focusTarget(target));
    // A Wayland program copies only with the serial of an input event of its own, as Ctrl+C gives it.
    VirtualKeyboardSynthesizer keys(session.environment().value(QStringLiteral("WAYLAND_DISPLAY")).toUtf8());
    ASSERT_EQ(keys.typeText(QStringLiteral("x")).result(), KeySynthesizer::Outcome::sent);
    ASSERT_TRUE(eventually([&] { return target.text(QStringLiteral("line")) == QLatin1String("x"); }));
    const QString text = QStringLiteral("é ü “quoted” 日本語 😀");
    const QString html = QStringLiteral("<b>bold</b> text");
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.append(QByteArray(3000, '\x07'));
    target.ownClipboard(&text, &html, &png);

    Pasteboard::Read clipboard;
    ASSERT_TRUE(eventually([&] {
        clipboard = read();
        return !flavour(clipboard, QStringLiteral("image/png")).isEmpty();
    })) << "status "
        << int(clipboard.status) << " types " << [&] {
               QStringList types;
               for (const PasteboardItem& item : clipboard.content) {
                   types << item.target + QLatin1Char('=') + QString::number(item.data.size());
               }
               return types.join(QLatin1Char(' ')).toStdString();
           }();
    EXPECT_EQ(clipboard.status, Pasteboard::Read::Status::ok);
    EXPECT_EQ(clipboard.ownGeneration, 0U);
    EXPECT_EQ(PasteboardText::plainText(clipboard.content), text);
    EXPECT_EQ(QString::fromUtf8(flavour(clipboard, QStringLiteral("text/html"))), html);
    EXPECT_EQ(flavour(clipboard, QStringLiteral("image/png")), png);
}

// What we own goes to every program that asks, in each type we offer; when another program copies, we
// hear that ours was replaced, and read theirs.
TEST_F(WaylandPasteboardTest, OurContentIsServedUntilAnotherProgramCopies) {
    QSignalSpy served(&pasteboard, &Pasteboard::contentServed);
    QSignalSpy lost(&pasteboard, &Pasteboard::ownershipLost);
    const QByteArray text = QStringLiteral("dictated ✓ text").toUtf8();
    const quint64 generation = pasteboard.own({PasteboardText::item(QStringLiteral("text/plain;charset=utf-8"), text),
                                               PasteboardText::item(QStringLiteral("text/html"), "<p>dictated</p>")});

    // Read back by ourselves without a wait on our own answer.
    const Pasteboard::Read ours = read();
    EXPECT_EQ(ours.ownGeneration, generation);
    EXPECT_EQ(flavour(ours, QStringLiteral("text/html")), QByteArray("<p>dictated</p>"));

    const QByteArray types = run(QStringLiteral("wl-paste"), {QStringLiteral("--list-types")});
    EXPECT_TRUE(types.contains("text/plain;charset=utf-8") && types.contains("text/html")) << types.toStdString();
    EXPECT_EQ(run(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline"), QStringLiteral("--type"),
                                               QStringLiteral("text/plain;charset=utf-8")}),
              text);
    ASSERT_TRUE(eventually([&] { return !served.isEmpty(); }));
    EXPECT_EQ(served.first().at(0).toULongLong(), generation);
    EXPECT_EQ(served.first().at(1).toString(), QStringLiteral("text/plain;charset=utf-8"));
    EXPECT_TRUE(lost.isEmpty());

    run(QStringLiteral("wl-copy"), {QStringLiteral("--type"), QStringLiteral("text/plain")}, "copied by the user");
    ASSERT_TRUE(eventually([&] { return !lost.isEmpty(); }));
    EXPECT_EQ(lost.first().at(0).toULongLong(), generation);
    Pasteboard::Read theirs;
    ASSERT_TRUE(eventually([&] {
        theirs = read();
        return theirs.ownGeneration == 0 && PasteboardText::plainText(theirs.content).has_value();
    }));
    EXPECT_EQ(PasteboardText::plainText(theirs.content), QStringLiteral("copied by the user"));

    // Owned again, the newer content replaces the older without a loss of ours.
    lost.clear();
    pasteboard.own({PasteboardText::item(QStringLiteral("text/plain"), "one")});
    const quint64 second = pasteboard.own({PasteboardText::item(QStringLiteral("text/plain"), "two")});
    EXPECT_TRUE(eventually([&] { return read().ownGeneration == second; }));
    EXPECT_EQ(run(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")}), QByteArray("two"));
    EXPECT_TRUE(lost.isEmpty());
}

// The point of it all: a native Wayland program pastes our text with Ctrl+V, each time the text just
// put there. The paste keys go out on another connection right after: the compositor must hold the new
// selection before it takes them, or the program pastes what was there before (the previous text).
TEST_F(WaylandPasteboardTest, AWaylandProgramPastesOurText) {
    QvTarget target(session.waylandTarget());
    ASSERT_TRUE(session.focusTarget(target));
    VirtualKeyboardSynthesizer keys(session.environment().value(QStringLiteral("WAYLAND_DISPLAY")).toUtf8());
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        target.setText(QStringLiteral("line"), {});
        const QString text = QStringLiteral("Pasted é “text” 日本語 %1").arg(round);
        pasteboard.own({PasteboardText::item(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8()),
                        PasteboardText::item(QStringLiteral("text/plain"), text.toUtf8())});
        ASSERT_EQ(keys.pressPaste(KeySynthesizer::PasteKeys::controlV).result(), KeySynthesizer::Outcome::sent);
        EXPECT_TRUE(eventually([&] { return target.text(QStringLiteral("line")) == text; }, 5s))
            << target.text(QStringLiteral("line")).toStdString();
    }
}

TEST_F(WaylandPasteboardTest, TheSelectedTextIsThePrimarySelection) {
    run(QStringLiteral("wl-copy"), {QStringLiteral("--primary")}, "selected words");
    EXPECT_TRUE(eventually([&] {
        QFuture<std::optional<QString>> selected = pasteboard.readSelectedText();
        selected.waitForFinished();
        return selected.result() == QStringLiteral("selected words");
    }));
}

TEST(WaylandPasteboard, WithoutACompositorNothingIsThere) {
    WaylandPasteboard pasteboard(QByteArrayLiteral("/nonexistent/wayland-0"));
    EXPECT_FALSE(pasteboard.isAvailable());
    QFuture<Pasteboard::Read> read = pasteboard.readClipboard({});
    read.waitForFinished();
    EXPECT_EQ(read.result().status, Pasteboard::Read::Status::empty);
    EXPECT_NE(pasteboard.own({PasteboardText::item(QStringLiteral("text/plain"), "x")}), 0U);
}

}  // namespace
