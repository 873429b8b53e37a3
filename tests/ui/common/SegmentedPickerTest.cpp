// A row of choices that takes the width its page gives: with a larger desktop font the settings' five
// tabs are wider at their ease than the page, and must narrow instead of running off the window's side,
// every choice's symbol and words still whole in its segment, each with the same air beside it; where the
// symbols would leave the words next to none, the words go alone.
#include "ui/ApplicationFont.h"
#include "ui/common/Appearance.h"
#include "ui/common/SegmentedPicker.h"

#include <QApplication>
#include <QFontMetrics>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(SegmentedPickerTest, ALargerFontNarrowsTheSegmentsInsteadOfOverflowingThePage) {
    Appearance::apply(QStringLiteral("light"));
    const ApplicationFont restore;
    for (const int pixels : {13, 16, 20}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(24, 0, 24, 0);
        const QStringList tabs = {QStringLiteral("Sound & Mic"), QStringLiteral("Recording"),
                                  QStringLiteral("Advanced"), QStringLiteral("Permissions"), QStringLiteral("About")};
        auto* picker = new SegmentedPicker(tabs, 0);
        picker->setSymbols({QStringLiteral("speaker.wave.2"), QStringLiteral("record.circle"),
                            QStringLiteral("gearshape.2"), QStringLiteral("lock.shield"),
                            QStringLiteral("info.circle")});
        picker->setLarge(true);
        column->addWidget(picker);
        constexpr int kPageWidth = 750;  // the settings page beside the sidebar, at the window's narrowest
        page.resize(kPageWidth, 80);
        page.show();
        column->activate();
        EXPECT_LE(page.minimumSizeHint().width(), kPageWidth) << "the page can stay as wide as the window has room";
        EXPECT_LE(picker->geometry().right(), kPageWidth - 24) << "within the page's margin";
        const QFontMetrics metrics(picker->font());
        int leastAir = picker->width();
        int mostAir = 0;
        for (int i = 0; i < tabs.size(); ++i) {
            const int needed = metrics.height() + metrics.horizontalAdvance(tabs.at(i));
            EXPECT_GE(picker->segmentRect(i).width(), needed) << tabs.at(i).toStdString();
            // The symbol, its gap and the words, centred: the air on either side.
            const int drawn = picker->showsSymbols() ? needed + pixels * 5 / 13 : needed - metrics.height();
            const int air = (picker->segmentRect(i).width() - drawn) / 2;
            leastAir = std::min(leastAir, air);
            mostAir = std::max(mostAir, air);
        }
        // The longest words ("Sound & Mic") keep as much air as the shortest ("About"), and at a larger
        // font still the air of a button's words, not a sliver against the segment's edge.
        EXPECT_LE(mostAir - leastAir, 1);
        EXPECT_GE(leastAir, pixels * 3 / 4) << "beside " << pixels << " px words";
        // Where the symbols would leave the words too little air, the words go without them.
        EXPECT_EQ(picker->showsSymbols(), pixels < 20);
    }
}

}  // namespace
