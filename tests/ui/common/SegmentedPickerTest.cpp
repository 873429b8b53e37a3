// A row of choices that takes the width its page gives: with a larger desktop font the settings' five
// tabs are wider at their ease than the page, and must narrow instead of running off the window's side,
// every choice's symbol and words still whole in its segment.
#include "ui/ApplicationFont.h"
#include "ui/common/Appearance.h"
#include "ui/common/SegmentedPicker.h"

#include <QApplication>
#include <QFontMetrics>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(SegmentedPickerTest, ALargerFontNarrowsTheSegmentsInsteadOfOverflowingThePage) {
    Appearance::apply(QStringLiteral("light"));
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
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
        for (int i = 0; i < tabs.size(); ++i) {
            const int needed = metrics.height() + metrics.horizontalAdvance(tabs.at(i));
            EXPECT_GE(picker->segmentRect(i).width(), needed) << tabs.at(i).toStdString();
        }
    }
}

}  // namespace
