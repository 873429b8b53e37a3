#include "LiveDesktop.h"
#include "support/Eventually.h"
#include "support/QtPrinters.h"
#include "support/QvTarget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window of Quelvox's own in front when the text comes (it opened, or the user clicked it meanwhile):
// a focused button there must not be "pressed" by the dictation's spaces; the text goes back to the
// program the user was in when the recording started. Only a text field of ours takes the text.
TEST(OwnWindowPasteX11Test, QuelvoxsOwnWindowTakesTheTextOnlyInATextField) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "our window is on the session's X display";
    LiveDesktop desktop;
    QvTarget target;
    ASSERT_TRUE(target.isRunning());
    ASSERT_TRUE(target.focus(QStringLiteral("editor")));
    CursorPaster::clearCachedContext();  // the recording starts with qv-target in front

    QWidget ours;
    auto* layout = new QVBoxLayout(&ours);
    auto* button = new QPushButton(QStringLiteral("Toggle"), &ours);
    auto* field = new QLineEdit(&ours);
    layout->addWidget(button);
    layout->addWidget(field);
    int presses = 0;
    QObject::connect(button, &QPushButton::clicked, [&presses] { ++presses; });
    ours.show();
    const auto bringOursToFront = [&](QWidget* focus) {
        focus->setFocus();
        // Once the window is on the screen, as the user's click would make it.
        return eventually([&] {
            XTestInput().focus(ours.winId());
            const auto front = desktop.workspace.frontmostApplication();
            return QApplication::focusWidget() == focus && front &&
                   front->processIdentifier == QCoreApplication::applicationPid();
        });
    };

    ASSERT_TRUE(bringOursToFront(button));
    CursorPaster::pasteAtCursor(QStringLiteral("hello brave new world"), std::nullopt);
    QString shown;
    EXPECT_TRUE(eventually([&] { return (shown = target.text(QStringLiteral("editor"))) == "hello brave new world "; }))
        << shown.toStdString();
    EXPECT_EQ(presses, 0);

    ASSERT_TRUE(bringOursToFront(field));
    CursorPaster::pasteAtCursor(QStringLiteral("typed here"), std::nullopt);
    EXPECT_TRUE(eventually([&] { return field->text() == QStringLiteral("typed here "); }))
        << field->text().toStdString();
    EXPECT_EQ(target.text(QStringLiteral("editor")), QStringLiteral("hello brave new world "));
}

}  // namespace
