// The layout check every screen is held to: it must name a text that is cut, squeezed, pushed out or drawn
// over another, and stay quiet where everything fits (or is cut on purpose).
#include "ui/ApplicationFont.h"
#include "ui/common/Appearance.h"
#include "ui/common/TextFit.h"
#include "ui/common/TextLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Too long for one line at the 120 and 160 pixels the cases below give it, so it is cut or has to
// wrap.
const QString kSentence =
    QStringLiteral("Polish normally gets about six seconds per dictation, more for long recordings.");

// A row that paints its own title at its start and a caption at its end, as a header of a custom-painted
// panel does, with neither cut to the room the other leaves: in a narrow row the two run into each other.
class PaintedRow : public QWidget {
public:
    // With Qt::AlignLeft the caption starts exactly where the title does, which the shadow, fading
    // and clipping cases use to put one text on the other.
    PaintedRow(QString title, QString caption, int captionAlignment = Qt::AlignRight)
        : m_title(std::move(title)), m_caption(std::move(caption)), m_captionAlignment(captionAlignment) {}
    // Neither setter calls update(), so both are called while a case is built, before the page is
    // first painted.
    void setSecondOpacity(qreal opacity) { m_secondOpacity = opacity; }
    void setSecondClipped(bool clipped) { m_secondClipped = clipped; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        // Opacity and clip are set after the title is drawn, so they touch the caption alone.
        painter.setOpacity(m_secondOpacity);
        if (m_secondClipped) {
            // An empty clip lets nothing through, yet the drawText() below is still called: the
            // check has to take the clip into account and not just the call.
            painter.setClipRect(QRect(0, 0, 0, 0));
        }
        painter.drawText(rect(), m_captionAlignment | Qt::AlignVCenter, m_caption);
    }

private:
    QString m_title;
    QString m_caption;
    int m_captionAlignment;
    qreal m_secondOpacity = 1.0;
    bool m_secondClipped = false;
};

// Places `child` in a plain page at a fixed rectangle, as a squeezed layout would.
QWidget* placed(QWidget* page, QWidget* child, const QRect& rect) {
    // The parent comes first, because the rectangle is in its coordinates and it takes ownership
    // of the child. No layout is involved, so a child can get less than its minimumSizeHint(),
    // which a layout would normally respect. The child is returned so that it can be named or
    // filled in turn.
    child->setParent(page);
    child->setGeometry(rect);
    return child;
}

// One page and the verdict expected on it. `build` gets an empty page that is not shown yet, and
// whatever it places there is deleted with that page.
struct FitCase {
    const char* name;
    std::function<void(QWidget* page)> build;
    const char* named;  // a piece of the problem's line; nullptr: no problem
};

TEST(TextFitTest, NamesWhatDoesNotFitAndPassesWhatDoes) {
    // Pins the look for all cases instead of taking whichever was in force before.
    Appearance::apply(QStringLiteral("light"));
    const FitCase cases[] = {
        {"a label as wide as its words",
         [](QWidget* page) {
             auto* label = new TextLabel(QStringLiteral("Engine"));
             // Exactly the size hint, the tightest size that must still pass.
             placed(page, label, QRect(QPoint(10, 10), label->sizeHint()));
         },
         nullptr},
        {"a one-line label cut at its end",
         [](QWidget* page) {
             auto* label = new TextLabel(kSentence);
             label->setObjectName(QStringLiteral("note"));
             // The height is right and only the width is short, so there is a single problem to
             // name.
             placed(page, label, QRect(10, 10, 120, label->sizeHint().height()));
         },
         "note: \"Polish normally"},
        {"a label cut on purpose, with an ellipsis",
         [](QWidget* page) {
             auto* label = new TextLabel(kSentence);
             // The elide mode is what sets this case apart from the one before: the same words at
             // the same width are now no problem.
             label->setElideMode(Qt::ElideRight);
             placed(page, label, QRect(10, 10, 120, label->sizeHint().height()));
         },
         nullptr},
        {"a wrapped paragraph given the height of one line",
         [](QWidget* page) {
             auto* label = new TextLabel(kSentence);
             label->setObjectName(QStringLiteral("paragraph"));
             label->setWordWrap(true);
             // Wrapped at 160 pixels the sentence takes several lines, and there is height for
             // just one.
             placed(page, label, QRect(10, 10, 160, label->fontMetrics().height()));
         },
         "paragraph: \"Polish normally gets about"},
        {"a wrapped paragraph at its full height",
         [](QWidget* page) {
             auto* label = new TextLabel(kSentence);
             label->setWordWrap(true);
             // The height is asked for the very width the label gets; for a wider one it could
             // come out a line short.
             placed(page, label, QRect(10, 10, 160, label->heightForWidth(160)));
         },
         nullptr},
        {"a word wider than its wrapped label",
         [](QWidget* page) {
             auto* label = new TextLabel(QStringLiteral("Supercalifragilisticexpialidocious"));
             label->setObjectName(QStringLiteral("word"));
             label->setWordWrap(true);
             // Wrapping breaks between words, and this is a single word of 34 letters: at 60
             // pixels each would have less than 2. The 80 pixels of height are ample, so the width
             // alone is at fault.
             placed(page, label, QRect(10, 10, 60, 80));
         },
         "word: \"Supercalifragilisticexpialidocious\" has a word"},
        {"a check box narrower than its words",
         [](QWidget* page) {
             auto* box = new QCheckBox(QStringLiteral("Always polish, no time limit"));
             box->setObjectName(QStringLiteral("box"));
             // The 90 pixels also have to hold the box itself, so the words get even less.
             placed(page, box, QRect(10, 10, 90, box->sizeHint().height()));
         },
         "box: \"Always polish"},
        {"a button narrower than its word",
         [](QWidget* page) {
             auto* button = new QPushButton(QStringLiteral("Reset Everything"));
             button->setObjectName(QStringLiteral("reset"));
             placed(page, button, QRect(10, 10, 50, button->sizeHint().height()));
         },
         "reset: \"Reset Everything\""},
        {"a combo box cutting its choice",
         [](QWidget* page) {
             auto* combo = new QComboBox;
             combo->setObjectName(QStringLiteral("choice"));
             // The first item added to an empty combo box becomes the current one, so this is the
             // text shown.
             combo->addItem(QStringLiteral("Right Alt + Right Shift"));
             placed(page, combo, QRect(10, 10, 70, combo->sizeHint().height()));
         },
         "choice: \"Right Alt + Right Shift\""},
        {"two labels drawn over each other",
         [](QWidget* page) {
             auto* first = new TextLabel(QStringLiteral("sent to a model."));
             first->setObjectName(QStringLiteral("first"));
             auto* second = new TextLabel(QStringLiteral("Tick the box below first."));
             second->setObjectName(QStringLiteral("second"));
             placed(page, first, QRect(QPoint(10, 10), first->sizeHint()));
             // Starts 4 pixels below the top of the first label, so each label has its full size
             // and yet they share most of a line. The page has no object name, which is why the
             // expected paths begin with its class.
             placed(page, second, QRect(QPoint(10, 14), second->sizeHint()));
         },
         "QWidget/first and QWidget/second overlap"},
        {"a widget that paints two of its texts over each other",
         [](QWidget* page) {
             // The title starts at the left edge and the caption ends at the right one; 200 pixels
             // are too few for both, so they meet in the middle.
             auto* row = placed(
                 page,
                 new PaintedRow(QStringLiteral("Last Transcription · Not Saved Yet"), QStringLiteral("Click to Copy")),
                 QRect(10, 10, 200, 24));
             row->setObjectName(QStringLiteral("header"));
         },
         "header: \"Last Transcription · Not Saved Yet\" and \"Click to Copy\" are drawn over each other"},
        {"a widget that paints its texts apart",
         [](QWidget* page) {
             // A shorter title and 100 pixels more leave a gap between the two texts.
             placed(page, new PaintedRow(QStringLiteral("Last Transcription"), QStringLiteral("Click to Copy")),
                    QRect(10, 10, 300, 24));
         },
         nullptr},
        {"a widget that paints a text over a label in it",
         [](QWidget* page) {
             auto* row =
                 placed(page, new PaintedRow(QStringLiteral("Sound volume"), QString()), QRect(10, 10, 200, 24));
             row->setObjectName(QStringLiteral("row"));
             auto* label = new TextLabel(QStringLiteral("100%"));
             label->setObjectName(QStringLiteral("level"));
             // The title starts at 0 and runs on past 30, where the label begins. Qt paints a
             // child after its parent, so the label lands on top of the title.
             placed(row, label, QRect(QPoint(30, 2), label->sizeHint()));
         },
         "row \"Sound volume\" and QWidget/row/level \"100%\" are drawn over each other"},
        {"a text drawn twice in one place, as for a shadow",
         [](QWidget* page) {
             // Same words, same alignment, same rectangle: the two texts coincide exactly, unlike
             // the header above, where different words collide.
             placed(page, new PaintedRow(QStringLiteral("Copied!"), QStringLiteral("Copied!"), Qt::AlignLeft),
                    QRect(10, 10, 200, 24));
         },
         nullptr},
        {"a text faded out over another",
         [](QWidget* page) {
             auto* row = new PaintedRow(QStringLiteral("Transcribing…"), QStringLiteral("Ready"), Qt::AlignLeft);
             // The second text is still drawn, right over the first, but at opacity 0 it leaves no
             // mark.
             row->setSecondOpacity(0.0);
             placed(page, row, QRect(10, 10, 200, 24));
         },
         nullptr},
        {"a text clipped away under another",
         [](QWidget* page) {
             auto* row = new PaintedRow(QStringLiteral("Transcribing…"), QStringLiteral("Ready"), Qt::AlignLeft);
             row->setSecondClipped(true);
             placed(page, row, QRect(10, 10, 200, 24));
         },
         nullptr},
        {"a label under a graphics effect, apart from the text below it",
         [](QWidget* page) {
             // Painted through the effect's own painter, which already stands at the box's place: counted from
             // the device's transform, the label would land twice as far in, on the words below.
             auto* row = placed(page, new QWidget, QRect(10, 40, 300, 120));
             auto* box = placed(row, new QWidget, QRect(10, 40, 200, 40));
             auto* effect = new QGraphicsOpacityEffect(box);
             effect->setOpacity(1.0);  // at rest: the words are drawn through it, not as its picture
             box->setGraphicsEffect(effect);
             // The row at (10, 40) and the box at (10, 40) inside it put this label at (20, 80) on
             // the page, so it ends at 100.
             placed(box, new TextLabel(QStringLiteral("Add Space After Paste")), QRect(0, 0, 200, 20));
             auto* below = new TextLabel(QStringLiteral("Custom: space after paste off"));
             // Counting the offset of (20, 80) twice would move the label to (40, 160), onto these
             // words at (30, 158). Counted once, it ends 58 pixels above them.
             placed(page, below, QRect(QPoint(30, 158), below->sizeHint()));
         },
         nullptr},
        {"a label pushed out of its parent",
         [](QWidget* page) {
             auto* box = placed(page, new QWidget, QRect(10, 10, 100, 12));
             box->setObjectName(QStringLiteral("box"));
             auto* label = new TextLabel(QStringLiteral("Engine"));
             label->setObjectName(QStringLiteral("inside"));
             // The label has its full size, but starting at 4 in a box 12 high it runs out at the
             // bottom as soon as its line is taller than 8 pixels.
             placed(box, label, QRect(QPoint(0, 4), label->sizeHint()));
         },
         "inside: runs out of QWidget/box"},
        {"a widget that draws its own words and says they do not fit",
         [](QWidget* page) {
             auto* own = placed(page, new QWidget, QRect(10, 10, 40, 20));
             own->setObjectName(QStringLiteral("toast"));
             // A plain QWidget draws no words the check could measure, so its verdict comes from
             // these two properties: false marks the problem, and the second one's text follows
             // the object's name in the line.
             own->setProperty(TextFit::kFitsProperty, false);
             own->setProperty(TextFit::kProblemProperty, QStringLiteral("\"…or move closer\" is cut"));
         },
         "toast: \"…or move closer\" is cut"},
        {"a hidden label, however squeezed",
         [](QWidget* page) {
             auto* label = new TextLabel(kSentence);
             placed(page, label, QRect(10, 10, 20, 5));
             // Hidden explicitly, because showing the page shows every child that was not.
             label->hide();
         },
         nullptr},
    };
    for (const FitCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh page for each case, deleted with its widgets at the end of the pass, so nothing
        // left over can overlap the next case.
        auto page = std::make_unique<QWidget>();
        // Roomy enough that the cases' fixed rectangles stay inside, the widest ending at 310: a
        // problem comes from the case and not from the page's edge.
        page->resize(400, 300);
        test.build(page.get());
        // Children become visible with their page, and the check passes over hidden labels, so it
        // has to run after this.
        page->show();
        const QStringList found = TextFit::problems(page.get());
        if (test.named == nullptr) {
            EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        // Each case has its say: one that names nothing does not hide the cases after it.
        EXPECT_EQ(found.size(), 1) << found.join(QLatin1Char('\n')).toStdString();
        // EXPECT_EQ carries on after a failure, and first() must not be called on an empty list.
        if (!found.isEmpty()) {
            // Read as UTF-8, as some expected pieces hold characters such as “·” and “…”.
            EXPECT_TRUE(found.first().contains(QString::fromUtf8(test.named))) << found.first().toStdString();
        }
    }
}

// A layout that gives its labels the height their wrapped words take passes at the design size and at a
// larger desktop font alike: the check measures with the font in use.
TEST(TextFitTest, AColumnThatGrowsWithItsWordsPassesAtEitherFontSize) {
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        // Set before the labels are made, since a label takes its size from the font in force at
        // that moment.
        ApplicationFont::setPixels(pixels);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        for (int i = 0; i < 3; ++i) {
            auto* label = new TextLabel(kSentence, TextStyle::caption);
            label->setWordWrap(true);
            column->addWidget(label);
        }
        column->addWidget(new QCheckBox(QStringLiteral("I understand")));
        // Asked only once everything is in the column, and for the same 220 pixels the page gets:
        // the height then covers each label's wrapped lines, the check box, the spacing and the
        // margins at the current font size.
        page.resize(220, column->totalHeightForWidth(220));
        page.show();
        EXPECT_TRUE(TextFit::problems(&page).isEmpty())
            << TextFit::problems(&page).join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace
