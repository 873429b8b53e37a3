// The process has one Xlib error handler. Our connections come in two kinds (adopted ones whose errors
// are taken later, and scoped traps), and whichever kind is used first, the other must still see its
// errors: a grab's BadAccess that went unseen would leave a recording key dead without a word.
#include "platform/desktop/x11/X11ErrorTrap.h"
#include "platform/desktop/x11/X11Errors.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) break its headers.
#include <X11/Xlib.h>

namespace {

// No client is given this id: every request on it fails with BadWindow.
constexpr Window kNoWindow = 0x1;

struct Connection {
    Connection() : display(XOpenDisplay(nullptr)) {}
    ~Connection() {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
    Display* display;
};

void failOn(Display* display) {
    XMapWindow(display, kNoWindow);
}

TEST(X11ErrorsTest, AdoptedConnectionsAndTrapsBothSeeTheirErrorsWhicheverCameFirst) {
    Connection adopted;
    Connection trapped;
    ASSERT_NE(adopted.display, nullptr) << "runs inside scripts/test-session";
    ASSERT_NE(trapped.display, nullptr);

    X11Errors::adopt(adopted.display);
    {
        X11ErrorTrap trap(trapped.display);
        failOn(trapped.display);
        EXPECT_EQ(trap.errorCode(), BadWindow);
    }
    // The trap came after the adoption and must not have taken the handler over.
    failOn(adopted.display);
    XSync(adopted.display, False);
    EXPECT_EQ(X11Errors::take(adopted.display), BadWindow);
    EXPECT_EQ(X11Errors::take(adopted.display), Success);

    // A trap on an adopted connection gets its errors first; none is left over to be taken later.
    {
        X11ErrorTrap trap(adopted.display);
        failOn(adopted.display);
        EXPECT_TRUE(trap.failed());
    }
    EXPECT_EQ(X11Errors::take(adopted.display), Success);
    X11Errors::release(adopted.display);
}

TEST(X11ErrorsTest, AnErrorOutsideAnyTrapOnAnAdoptedConnectionIsKeptNotFatal) {
    Connection connection;
    ASSERT_NE(connection.display, nullptr) << "runs inside scripts/test-session";
    {
        X11ErrorTrap trap(connection.display);
        EXPECT_FALSE(trap.failed());
    }
    X11Errors::adopt(connection.display);
    failOn(connection.display);
    XSync(connection.display, False);
    EXPECT_EQ(X11Errors::take(connection.display), BadWindow);
    X11Errors::release(connection.display);
}

}  // namespace
