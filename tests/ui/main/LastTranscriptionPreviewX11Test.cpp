/*
 * Checks against a real X server that a click on the preview offers the stored entry's full text
 * on the clipboard: one entry is saved, a preview of it is clicked, and a separate xclip process
 * reads the selection back.
 */
#include "core/Transcription.h"
#include "platform/store/ModelContext.h"
#include "ui/TestViewEnvironment.h"
#include "ui/UiTestHelpers.h"
#include "ui/main/LastTranscriptionPreview.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(LastTranscriptionPreviewX11, AClickPutsTheWholeEntryOnTheDesktopClipboard) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run inside scripts/test-session";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty());
    TestViewEnvironment env;
    // Umlauts, a long dash and four lines make a shortened copy or one in the wrong encoding
    // compare unequal.
    const QString text = QStringLiteral("Grüße aus Köln — first line\nsecond line\nthird\nfourth, cut from view");
    auto entry = std::make_unique<Transcription>(text, 2.0, std::nullopt, TranscriptionStatus::complete, env.clock());
    env.context().insert(std::move(entry));
    ASSERT_TRUE(env.context().save());

    LastTranscriptionPreview preview(env.context(), env.clock());
    preview.resize(300, preview.heightForWidth(300));
    preview.show();
    preview.click();

    // Another program pastes: xclip asks us for the text through the X server while our loop runs.
    QProcess xclip;
    xclip.start(QStandardPaths::findExecutable(QStringLiteral("xclip")),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    // A wait that blocked this thread would leave xclip's request unanswered, since the text is
    // served from here.
    ASSERT_TRUE(waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(QString::fromUtf8(xclip.readAllStandardOutput()), text);
    EXPECT_EQ(preview.captionText(), QStringLiteral("Copied!"));
}

}  // namespace
