// A quit asked for in any way ends Quelvox, whatever window is open: Qt's own quit gives up when a window
// refuses to close, which a dialog of ours once did for good.
#include "app/QuitGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A window that never lets itself be closed.
class StubbornDialog final : public QDialog {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
    void reject() override {}
};

// exec()'s result: 0 when the quit ended the loop, 1 when only the watchdog did.
int quitWhile(const std::function<void()>& open) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(3000);
    QTimer::singleShot(0, &watchdog, [&open] {
        open();
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

}  // namespace

TEST(QuitGuard, AQuitEndsTheAppOverAWindowThatWillNotClose) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    StubbornDialog modal;
    modal.setModal(true);
    StubbornDialog plain;

    ASSERT_EQ(quitWhile([&] { plain.show(); }), 1) << "without the guard Qt gives up the quit";

    new QuitGuard(*app);
    EXPECT_EQ(quitWhile([&] { plain.show(); }), 0);
    EXPECT_EQ(quitWhile([&] { modal.open(); }), 0);
    EXPECT_EQ(quitWhile([&] {
                  // A dialog running its own loop when the quit comes, as a file chooser does.
                  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
                  modal.exec();
              }),
              0);
}
