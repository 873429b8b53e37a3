// A control wears the focus ring only while the focus it has came from the keyboard: after Tab, not after
// a click (also where a Tab elsewhere in the window came first) nor when the window gives it the focus as
// it opens (a window closed after a Tab and opened again too). Two pickers in a row, one of them with a ring
// nobody asked for, read as two focused controls.
#include "ui/common/Appearance.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/common/ToggleSwitch.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

QImage drawn(QWidget& control) {
    QImage image(control.size(), QImage::Format_ARGB32);
    image.fill(control.palette().color(QPalette::Window));
    control.render(&image);
    return image;
}

// A window of a text field and the control under test after it, the focus in neither yet.
struct Window {
    explicit Window(QWidget* made) : control(made) {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addWidget(control);
    }
    QWidget window;
    QLineEdit* field = new QLineEdit(QStringLiteral("typed"));
    QWidget* control;
};

TEST(KeyboardFocusTest, TheRingShowsOnlyForTheKeyboardsFocus) {
    Appearance::apply(QStringLiteral("light"));
    struct Kind {
        const char* name;
        std::function<QWidget*()> make;
        QPoint click;  // where a click lands, as a share of the control's size in percent
    };
    const Kind kinds[] = {
        {"segmented picker (first choice chosen)",
         [] {
             return new SegmentedPicker({QStringLiteral("Default"), QStringLiteral("On"), QStringLiteral("Off")},
                                        180);
         },
         {15, 50}},
        {"switch", [] { return new ToggleSwitch(QStringLiteral("Enable polish")); }, {90, 50}},
    };
    struct Way {
        const char* name;
        std::function<void(Window&)> before;  // before the window opens
        std::function<void(Window&, const Kind&)> after;
        bool ring;
    };
    const auto tabFromTheField = [](Window& w) {
        w.field->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(w.field, Qt::Key_Tab);
    };
    const Way ways[] = {
        {"Tab from the field", [](Window&) {}, [&](Window& w, const Kind&) { tabFromTheField(w); }, true},
        {"a click after a Tab elsewhere", [](Window&) {},
         [&](Window& w, const Kind& kind) {
             tabFromTheField(w);
             QTest::keyClick(w.control, Qt::Key_Backtab);
             ASSERT_TRUE(w.field->hasFocus());
             ASSERT_TRUE(w.window.testAttribute(Qt::WA_KeyboardFocusChange)) << "the window saw the keyboard move";
             const QPoint at(w.control->width() * kind.click.x() / 100, w.control->height() * kind.click.y() / 100);
             QTest::mouseClick(w.control, Qt::LeftButton, {}, at);
         },
         false},
        // The control is the window's first to take the focus.
        {"the window opening", [](Window& w) { w.field->setEnabled(false); }, [](Window&, const Kind&) {}, false},
        // Closing hides the window: opened again, it hands the control back the focus it had from the Tab.
        {"the window closed and opened again after a Tab", [](Window&) {},
         [&](Window& w, const Kind&) {
             tabFromTheField(w);
             ASSERT_TRUE(w.control->hasFocus());
             ASSERT_TRUE(w.window.close());
             ASSERT_FALSE(w.window.isVisible());
             w.window.show();
             w.window.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
         },
         false},
    };
    for (const Kind& kind : kinds) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
            Window w(kind.make());
            way.before(w);
            w.window.show();
            w.window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
            way.after(w, kind);
            ASSERT_TRUE(w.control->hasFocus());
            const QImage focused = drawn(*w.control);
            w.field->setEnabled(true);
            w.field->setFocus(Qt::OtherFocusReason);
            ASSERT_FALSE(w.control->hasFocus());
            EXPECT_EQ(focused != drawn(*w.control), way.ring);
        }
    }
}

}  // namespace
