// The divider between two columns: a hairline to the eye, a few pixels wide to the pointer.
#include "ui/common/Appearance.h"
#include "ui/common/HairlineSplitter.h"

#include <QApplication>
#include <QSplitterHandle>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Shows a splitter with two panes and checks its divider by the pixels painted, by which child
// widget a point hits, and by a simulated drag. All three measure from the divider's column, read
// from the second pane's position once the window is exposed.
TEST(HairlineSplitterTest, TheDividerIsOnePixelWideToTheEyeAndCaughtBesideIt) {
    Appearance::apply(QStringLiteral("light"));
    HairlineSplitter splitter(Qt::Horizontal);
    for (int i = 0; i < 2; ++i) {
        auto* pane = new QWidget;
        pane->setAutoFillBackground(true);
        pane->setMinimumWidth(100);
        splitter.addWidget(pane);
    }
    splitter.resize(600, 200);
    // 250 + 349 leaves exactly 1 of the 600 px for the line, which puts it on column 250.
    splitter.setSizes({250, 349});
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));

    const int line = splitter.widget(1)->x() - 1;
    const QImage picture = splitter.grab().toImage();
    // Taken 10 px off the line, outside the 13 columns counted below.
    const QColor pane = picture.pixelColor(line - 10, 100);
    int drawn = 0;
    for (int x = line - 6; x <= line + 6; ++x) {
        drawn += picture.pixelColor(x, 100) != pane ? 1 : 0;
    }
    EXPECT_EQ(drawn, 1) << "one pixel of line, the panes' own colour beside it";

    for (const int offset : {-HairlineSplitter::kGrabMargin, 0, HairlineSplitter::kGrabMargin}) {
        EXPECT_NE(qobject_cast<QSplitterHandle*>(splitter.childAt(line + offset, 100)), nullptr) << offset;
    }
    EXPECT_EQ(qobject_cast<QSplitterHandle*>(splitter.childAt(line + HairlineSplitter::kGrabMargin + 2, 100)), nullptr);

    // A drag that starts beside the line moves the divider.
    QWidget* handle = splitter.childAt(line - 2, 100);
    const QPoint start = handle->mapFrom(&splitter, QPoint(line - 2, 100));
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // The event names the left button as held, since a splitter handle ignores moves without it.
    QMouseEvent move(QEvent::MouseMove, start + QPoint(40, 0), handle->mapToGlobal(start + QPoint(40, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(40, 0));
    // 250 + 40; the second pane keeps 309 px, well above its minimum of 100, so the drag is not
    // cut short.
    EXPECT_EQ(splitter.sizes().at(0), 290);
}

}  // namespace
