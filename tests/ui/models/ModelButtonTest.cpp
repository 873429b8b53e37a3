// The models page's small buttons as a user sees them: a bordered one shows its edge at 3:1 on the page
// and its cards, as every control's, and a filled one that has the keyboard's focus shows a ring that
// stands out from its own fill.
#include "support/ContrastRatio.h"
#include "ui/common/Appearance.h"
#include "ui/common/TextStyle.h"
#include "ui/models/ModelButton.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage drawn(ModelButton& button, const QColor& surface) {
    button.resize(button.sizeHint());
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(surface);
    button.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

TEST(ModelButtonTest, ABorderedEdgeAndAFilledButtonsFocusRingStandOut) {
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        const QPalette palette = QApplication::palette();
        for (const QColor& surface : {palette.color(QPalette::Window), palette.color(QPalette::Base)}) {
            SCOPED_TRACE(std::string(look) + " on " + surface.name().toStdString());
            ModelButton bordered(QStringLiteral("File Manager"), QStringLiteral("folder"),
                                 TextStyles::font(TextStyle::caption), ModelButton::Style::bordered);
            const QImage edge = drawn(bordered, surface);
            // The strongest of the outer pixels midway down the left edge (the line is smoothed over two).
            const int middle = edge.height() / 2;
            const double edgeContrast = std::max({contrastRatio(edge.pixelColor(0, middle), surface),
                                                  contrastRatio(edge.pixelColor(1, middle), surface)});
            EXPECT_GE(edgeContrast, 3.0) << "the bordered edge";

            ModelButton filled(QStringLiteral("Select"), QStringLiteral("checkmark.circle"),
                               TextStyles::font(TextStyle::caption), ModelButton::Style::prominent);
            filled.resize(filled.sizeHint());
            filled.show();
            filled.activateWindow();
            filled.setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            ASSERT_TRUE(filled.hasFocus());
            const QImage ring = drawn(filled, surface);
            const QColor fill = ring.pixelColor(5, ring.height() / 2);
            const double ringContrast = std::max(
                {contrastRatio(ring.pixelColor(0, middle), fill), contrastRatio(ring.pixelColor(1, middle), fill)});
            EXPECT_GE(ringContrast, 3.0) << "the focus ring against the fill";
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

}  // namespace
