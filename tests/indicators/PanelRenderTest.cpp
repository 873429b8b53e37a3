#include "indicators/AppToastView.h"
#include "indicators/CorrectionToastView.h"
#include "indicators/MiniRecorderView.h"
#include "indicators/NotchRecorderView.h"
#include "indicators/ProcessingStatusDisplay.h"
#include "support/ContrastRatio.h"
#include "support/FakeClock.h"
#include "ui/ApplicationFont.h"
#include "ui/common/TextFit.h"
#include "ui/common/TextStyle.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QColor at(const QImage& image, double x, double y) {
    return image.pixelColor(static_cast<int>(x * image.devicePixelRatio()),
                            static_cast<int>(y * image.devicePixelRatio()));
}

bool isRecordingDot(const QColor& c) {
    return c.alpha() > 150 && c.red() > 180 && c.green() < 110 && c.blue() < 110;
}

bool isBright(const QColor& c) {
    return c.alpha() > 150 && c.red() > 150 && c.green() > 150 && c.blue() > 150;
}

bool isDark(const QColor& c) {
    return c.alpha() > 200 && c.red() < 60 && c.green() < 60 && c.blue() < 60;
}

int brightPixels(const QImage& image, const QRectF& area) {
    int count = 0;
    const double step = 1.0 / image.devicePixelRatio();
    for (double y = area.top(); y < area.bottom(); y += step) {
        for (double x = area.left(); x < area.right(); x += step) {
            count += isBright(at(image, x, y)) ? 1 : 0;
        }
    }
    return count;
}

// How many columns of a row hold bright pixels: the bars' and the texts' footprint.
int brightColumns(const QImage& image, double y, double fromX, double toX) {
    int count = 0;
    for (double x = fromX; x < toX; x += 1.0 / image.devicePixelRatio()) {
        count += isBright(at(image, x, y)) ? 1 : 0;
    }
    return count;
}

QIcon blueIcon() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(20, 90, 255));
    return QIcon(QPixmap::fromImage(image));
}

TEST(PanelRender, TheCapsuleShowsWhatTheDictationDoes) {
    FakeClock clock;
    struct Case {
        const char* name;
        MiniRecorderView::Preview preview;
        double scale;
    };
    const Case cases[] = {
        {"recording, loud", {RecordingState::recording, {0.9, 1.0}, false, std::nullopt, {}}, 1},
        {"recording with the app's icon", {RecordingState::recording, {0.9, 1.0}, false, std::nullopt, blueIcon()}, 2},
        {"transcribing", {RecordingState::transcribing, {}, false, clock.wallNow().addSecs(-4), {}}, 1},
        {"idle", {RecordingState::idle, {}, false, std::nullopt, {}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = MiniRecorderView::renderPreview(c.preview, c.scale, clock);
        ASSERT_EQ(image.size(), QSize(148, 22) * c.scale);
        EXPECT_EQ(at(image, 0, 0).alpha(), 0) << "rounded ends leave the corners clear";
        EXPECT_TRUE(isDark(at(image, 140, 11))) << "the dark capsule";
        const bool recording = c.preview.state == RecordingState::recording;
        const bool withIcon = !c.preview.appIcon.isNull();
        // The dot stands after the icon when there is one, else where the icon would be.
        const double dotX = withIcon ? 6 + 16 + 4 + 2 : 6 + 2;
        EXPECT_EQ(isRecordingDot(at(image, dotX, 11)), recording);
        if (withIcon) {
            const QColor icon = at(image, 14, 11);
            EXPECT_GT(icon.blue(), 200);
            EXPECT_LT(icon.red(), 60);
        }
        const double scale = c.scale * c.scale;
        const int lit = brightPixels(image, QRectF(30, 0, 106, 22));
        if (recording) {
            EXPECT_GT(lit, 150 * scale) << "level bars across the middle";
        } else if (c.preview.state == RecordingState::transcribing) {
            EXPECT_GT(brightColumns(image, 11, 16, 136), 10) << "the status text";
            EXPECT_FALSE(isBright(at(image, 74, 3)));
        } else {
            EXPECT_EQ(lit, 0) << "the resting bars stay low and faint";
        }
    }
}

// The capsule keeps its outline over a dark desktop: its edge stands at 3:1 against what lies behind,
// from a black desktop to the dark window colour (a faint hairline made the pill vanish there).
TEST(PanelRender, TheCapsulesEdgeShowsOnADarkDesktop) {
    FakeClock clock;
    const QImage capsule = MiniRecorderView::renderPreview({RecordingState::recording, {0.9, 1.0}, false,
                                                            std::nullopt, {}},
                                                           1, clock);
    for (const QColor desktop : {QColor(Qt::black), QColor(0x1e, 0x1e, 0x1e), QColor(0x32, 0x32, 0x32)}) {
        SCOPED_TRACE(desktop.name().toStdString());
        QImage shown(capsule.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(desktop);
        QPainter painter(&shown);
        painter.drawImage(0, 0, capsule);
        painter.end();
        // The top and bottom edges in the middle of the pill.
        for (const QPoint edge : {QPoint(capsule.width() / 2, 0), QPoint(capsule.width() / 2, capsule.height() - 1)}) {
            EXPECT_GE(contrastRatio(shown.pixelColor(edge), desktop), 3.0) << edge.x() << "," << edge.y();
        }
    }
}

TEST(PanelRender, TheToastShowsItsKindsSymbolInItsColour) {
    struct Case {
        NotificationType type;
        QColor colour;
    };
    for (const Case c :
         {Case{NotificationType::info, QColor(100, 210, 255)}, Case{NotificationType::success, QColor(48, 209, 88)},
          Case{NotificationType::warning, QColor(255, 214, 10)}, Case{NotificationType::error, QColor(255, 69, 58)}}) {
        SCOPED_TRACE(notificationTypeName(c.type).toStdString());
        AppToastView view(QStringLiteral("Something happened"), c.type);
        const QImage image = AppToastView::renderPreview(QStringLiteral("Something happened"), c.type, 1);
        const QRectF symbol = view.symbolRect();
        // Left of the centre every symbol is filled (the marks are cut out in the middle).
        const QColor probe =
            at(image, symbol.left() + symbol.width() * 0.22, symbol.center().y() + symbol.height() * 0.2);
        EXPECT_NEAR(probe.red(), c.colour.red(), 40);
        EXPECT_NEAR(probe.green(), c.colour.green(), 40);
        EXPECT_NEAR(probe.blue(), c.colour.blue(), 40);
        EXPECT_GT(brightColumns(image, view.backgroundRect().center().y(), 40, 200), 10) << "the message";
    }
}

// The kind's symbol beside a toast's message and the symbol before the correction question stand as tall
// or as wide as a line of their words, at the design's size and with a larger desktop font alike.
TEST(PanelRender, TheToastsSymbolsGrowWithTheirWords) {
    const auto inkExtent = [](const QImage& image, const QRectF& area, bool across) {
        double first = -1;
        double last = -1;
        const double step = 1.0 / image.devicePixelRatio();
        for (double a = across ? area.left() : area.top(); a < (across ? area.right() : area.bottom()); a += step) {
            bool ink = false;
            for (double b = across ? area.top() : area.left(); b < (across ? area.bottom() : area.right()); b += step) {
                const QColor c = across ? at(image, a, b) : at(image, b, a);
                ink = ink || (c.alpha() > 150 && std::max({c.red(), c.green(), c.blue()}) > 140);
            }
            if (ink) {
                first = first < 0 ? a : first;
                last = a;
            }
        }
        return first < 0 ? 0.0 : last - first + step;
    };
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        const double line =
            QFontMetricsF(TextStyles::systemFont(AppToastView::kMessagePixels, QFont::Medium)).height();

        const AppToastView toast(QStringLiteral("Recording failed to start"), NotificationType::error);
        const QImage drawn = AppToastView::renderPreview(toast.message(), toast.type(), 1);
        EXPECT_GE(inkExtent(drawn, toast.symbolRect(), false), 0.9 * line) << "the kind's symbol, top to bottom";

        const QString question = QStringLiteral("Learn: teh → the?");
        const CorrectionToastView correction(question);
        const QImage asked = CorrectionToastView::renderPreview(question, 1);
        const QRectF row = correction.backgroundRect();
        const QRectF symbol(row.left() + CorrectionToastView::kPaddingX, row.top(),
                            CorrectionToastView::messageLeft() - CorrectionToastView::kSpacing -
                                CorrectionToastView::kPaddingX,
                            row.height());
        EXPECT_GE(inkExtent(asked, symbol, true), 0.75 * line) << "the question's symbol, side to side";
    }
}

// Under the toast a soft shadow fades out over many pixels, also under a toast of two lines that fills
// its whole place, instead of stopping in a hard lip.
TEST(PanelRender, TheToastCastsASoftShadowAllRound) {
    const QString twoLines = QStringLiteral(
        "Microphone level is very low. Check the input volume in the sound "
        "settings or move closer to the microphone.");
    AppToastView view(twoLines, NotificationType::warning);
    ASSERT_EQ(view.lines().size(), 2);
    EXPECT_EQ(view.size(), AppToastView::kWindowSize);
    const QImage image = AppToastView::renderPreview(twoLines, NotificationType::warning, 1);
    const QRectF panel = view.backgroundRect();
    const int x = static_cast<int>(panel.center().x());
    std::vector<int> below;
    for (int y = static_cast<int>(std::ceil(panel.bottom())) + 1; y < image.height(); ++y) {
        below.push_back(image.pixelColor(x, y).alpha());
    }
    ASSERT_FALSE(below.empty()) << "room for the shadow under the panel";
    EXPECT_LE(below.front(), static_cast<int>(0.35 * 255) + 2) << "never darker than the shadow's opacity";
    EXPECT_GE(std::count_if(below.begin(), below.end(), [](int alpha) { return alpha > 0; }), 8) << "soft, not a lip";
    EXPECT_TRUE(std::is_sorted(below.rbegin(), below.rend())) << "fading out downwards";
    EXPECT_GT(image.pixelColor(x, static_cast<int>(panel.top()) - 2).alpha(), 0) << "above the panel too";
    EXPECT_GT(image.pixelColor(static_cast<int>(panel.left()) - 2, static_cast<int>(panel.center().y())).alpha(), 0)
        << "and beside it";
}

// A toast says its whole sentence at every font size: a longer one takes more lines, a path with no space
// in it breaks anywhere, and every line stays inside the panel. Only a screen too small for all of it
// cuts the last line it has room for, and says so to the layout check.
TEST(PanelRender, AToastShowsItsWholeMessageAtEveryFontSize) {
    const QString sentence = QStringLiteral("word ").repeated(60).trimmed();
    const QString path =
        QStringLiteral("Recording failed to start: the Recordings folder (/home/%1/.local/share/com.quelvox.app/"
                       "Recordings) cannot be written to.")
            .arg(QStringLiteral("a").repeated(90));
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        ApplicationFont::setPixels(pixels);
        for (const QString& message : {sentence, path}) {
            SCOPED_TRACE(testing::Message() << pixels << " px: " << message.left(40).toStdString());
            AppToastView toast(message, NotificationType::error);
            EXPECT_TRUE(toast.showsWholeMessage());
            EXPECT_GT(toast.lines().size(), 2);
            EXPECT_EQ(toast.lines().join(QString()).remove(QLatin1Char(' ')), QString(message).remove(QLatin1Char(' ')));
            EXPECT_TRUE(toast.property(TextFit::kFitsProperty).toBool());
            EXPECT_EQ(toast.width(), AppToastView::placeSize(QStringLiteral("short")).width() +
                                         2 * AppToastView::kShadowMargin)
                << "taller, not wider";
            const QFontMetricsF metrics(TextStyles::systemFont(AppToastView::kMessagePixels, QFont::Medium));
            const QRectF panel = toast.backgroundRect();
            EXPECT_TRUE(toast.placeRect().contains(panel));
            const double textLeft = toast.symbolRect().right() + AppToastView::kSpacing;
            for (const QString& line : toast.lines()) {
                EXPECT_LE(textLeft + metrics.horizontalAdvance(line), panel.right() - AppToastView::kPaddingX + 0.5)
                    << line.toStdString();
            }
            EXPECT_GE(panel.height(),
                      static_cast<double>(toast.lines().size()) * metrics.lineSpacing() + 2 * AppToastView::kPaddingY - 0.5);
        }
    }

    const QSize small(300, 60);
    AppToastView cut(sentence, NotificationType::error);
    cut.resize(AppToastView::placeSize(sentence, small) +
               QSize(2 * AppToastView::kShadowMargin, 2 * AppToastView::kShadowMargin));
    QImage drawn(cut.size(), QImage::Format_ARGB32_Premultiplied);
    cut.render(&drawn);  // laid out at its size as it is drawn
    EXPECT_EQ(cut.placeRect().size(), QSizeF(small));
    EXPECT_FALSE(cut.showsWholeMessage());
    ASSERT_FALSE(cut.lines().isEmpty()) << "the cut toast shows no line";
    EXPECT_TRUE(cut.lines().last().endsWith(QChar(0x2026)));
    EXPECT_FALSE(cut.property(TextFit::kFitsProperty).toBool());
}

// A toast's lines break between words; a word is split only when it is longer than a line, and a path
// then breaks after one of its "/", so that no line ends on "/home/" with the folders on the next.
TEST(PanelRender, AToastBreaksAPathBetweenItsFolders) {
    const QString messages[] = {
        QStringLiteral("Recording failed to start: the Recordings folder (/home/alexandra.konstantinopoulou-"
                       "papadimitriou/.local/share/com.quelvox.app/Recordings) cannot be written to."),
        QStringLiteral("Recording failed to start: the Recordings folder (/srv/dictation/Recordings) cannot be "
                       "written to because the disk holding it was taken away."),
    };
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        ApplicationFont::setPixels(pixels);
        for (const QString& message : messages) {
            SCOPED_TRACE(testing::Message() << pixels << " px: " << message.left(60).toStdString());
            const AppToastView toast(message, NotificationType::error);
            const QStringList lines = toast.lines();
            ASSERT_TRUE(toast.showsWholeMessage());
            qsizetype at = 0;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                ASSERT_EQ(message.mid(at, lines[i].size()), lines[i]) << "line " << i;
                at += lines[i].size();
                if (at < message.size() && message.at(at) == QLatin1Char(' ')) {
                    ++at;  // broken between words
                } else if (i + 1 < lines.size()) {
                    EXPECT_TRUE(lines[i].endsWith(QLatin1Char('/'))) << lines[i].toStdString();
                    EXPECT_FALSE(lines[i].endsWith(QStringLiteral("(/home/"))) << "the folders say where it is";
                }
            }
            EXPECT_EQ(at, message.size());
        }
    }
}

// White text drawn outside the dark panel is lost on a light window: every line stays inside the panel,
// however wide the toast is laid out.
TEST(PanelRender, TheToastsTextStaysInsideItsPanel) {
    const QString message =
        QStringLiteral("Quelvox could not open your history. New dictations are kept only until you quit.");
    for (const QSize size : {AppToastView::kWindowSize, QSize(300, AppToastView::kWindowSize.height())}) {
        SCOPED_TRACE(size.width());
        AppToastView toast(message, NotificationType::warning);
        toast.resize(size);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(128, 128, 128));
        toast.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRect panel = toast.backgroundRect().toAlignedRect();
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                outside += !panel.contains(x, y) && pixel.lightness() > 200 ? 1 : 0;
            }
        }
        EXPECT_EQ(outside, 0) << "white pixels outside the panel";
    }
    EXPECT_EQ(AppToastView(message, NotificationType::warning).lines().join(QLatin1Char(' ')), message)
        << "at its own size the whole message, on two lines";
}

// The user answers the question about what it says: a correction's both words show, the window growing
// as wide as the line needs and then to a second line; only a question longer still is cut, and the
// buttons never give way.
TEST(PanelRender, TheCorrectionQuestionShowsItsWordsWholeAndKeepsItsButtons) {
    const struct {
        const char* what;
        QString message;
        int lines;
        bool whole;
    } cases[] = {
        {"short", QStringLiteral("Add it?"), 1, true},
        {"one correction", QStringLiteral("Learn: kubernetes → Kubernetes?"), 1, true},
        {"three long corrections",
         QStringLiteral("Learn: kubernetees → Kubernetes, postgress → PostgreSQL, elasticsearh → Elasticsearch?"), 2,
         true},
        {"far too long", QStringLiteral("word ").repeated(80).trimmed(), 2, false},
    };
    const CorrectionToastView reference(QStringLiteral("Add it?"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CorrectionToastView question(c.message);
        EXPECT_GE(question.width(), CorrectionToastView::kSize.width());
        EXPECT_LE(question.width(), CorrectionToastView::kMaxWidth);
        const QStringList lines = question.shownLines();
        ASSERT_EQ(lines.size(), c.lines);
        if (c.whole) {
            // Every word, and the question mark right after the last replacement, with no space before it
            // (one, even a narrow one, read as a typo).
            // (a correction's own spaces do not break; the last line may draw them plain)
            EXPECT_EQ(lines.join(QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' ')), c.message);
            EXPECT_FALSE(lines.last().contains(QChar(0x202F)));
        } else {
            EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
        }
        // Inside its window, the row with the buttons at their size and the text left of them.
        EXPECT_TRUE(QRectF(question.rect()).contains(question.backgroundRect()));
        EXPECT_EQ(question.yesRect().size(), reference.yesRect().size());
        EXPECT_EQ(question.noRect().size(), reference.noRect().size());
        EXPECT_LE(question.noRect().right(), question.width());
        const QFontMetricsF metrics(TextStyles::systemFont(CorrectionToastView::kMessagePixels, QFont::Medium));
        for (const QString& line : lines) {
            EXPECT_LT(CorrectionToastView::messageLeft() + metrics.horizontalAdvance(line), question.yesRect().left())
                << line.toStdString();
        }
    }
    EXPECT_EQ(reference.size(), CorrectionToastView::kSize) << "a short question keeps the usual size";
    // A narrow screen's limit holds too.
    EXPECT_EQ(CorrectionToastView::sizeFor(cases[2].message, 400).width(), 400);
    const CorrectionToastView shortQuestion(QStringLiteral("Add it?"));

    const QImage image = CorrectionToastView::renderPreview(QStringLiteral("Add it?"), 1);
    const QColor yes = at(image, shortQuestion.yesRect().left() + 3, shortQuestion.yesRect().center().y());
    const QColor no = at(image, shortQuestion.noRect().left() + 3, shortQuestion.noRect().center().y());
    EXPECT_GT(yes.green(), yes.red()) << "Yes on green";
    // Declining destroys nothing: No stands on a neutral grey, not on the destructive red.
    EXPECT_LE(std::abs(no.red() - no.green()), 12) << "No on grey, not red: " << no.name().toStdString();
    // The answers' words read on their plates (a see-through green over the capsule left "Yes" at 3.6:1).
    for (const QRectF& answer : {shortQuestion.yesRect(), shortQuestion.noRect()}) {
        const QColor plate = at(image, answer.left() + 3, answer.center().y());
        const QRect words = answer.adjusted(6, 3, -6, -3).toAlignedRect();
        EXPECT_GE(strongestContrastOn(image, imagePixels(image, words), plate), 4.5) << plate.name().toStdString();
    }
}

// However large the desktop font makes the words, the question is whole and a correction's original and
// replacement stay on one line: it breaks between corrections, never inside one.
TEST(PanelRender, TheCorrectionQuestionNeverPartsACorrectionOverTwoLines) {
    const QString message =
        QStringLiteral("Learn: kubernetees → Kubernetes, postgress → PostgreSQL, elasticsearh → Elasticsearch?");
    for (const int pixels : {13, 16, 20}) {
        SCOPED_TRACE(pixels);
        ApplicationFont font;
        ApplicationFont::setPixels(pixels);
        const CorrectionToastView question(message);
        const QStringList lines = question.shownLines();
        ASSERT_GE(lines.size(), 2);
        EXPECT_FALSE(lines.last().endsWith(QChar(0x2026))) << "the window grows with the words: nothing is cut";
        for (const QString& line : lines) {
            EXPECT_FALSE(line.trimmed().startsWith(QStringLiteral("→")) || line.trimmed().endsWith(QStringLiteral("→")))
                << line.toStdString();
        }
    }
}

TEST(PanelRender, TheNotchStripShowsTheTimeOnTheLeftAndTheStatusOnTheRight) {
    FakeClock clock;
    NotchRecorderView::Preview preview;
    preview.state = RecordingState::recording;
    preview.meter = {0.9, 1.0};
    preview.recordingStartDate = clock.wallNow().addSecs(-75);
    preview.modelDisplayName = QStringLiteral("Whisper Large");
    const QImage image = NotchRecorderView::renderPreview(preview, 1, clock);
    ASSERT_EQ(image.width(), 360);
    EXPECT_TRUE(isDark(at(image, 180, 12))) << "a black strip";
    EXPECT_EQ(at(image, 2, 20).alpha(), 0) << "the flare leaves the lower corners clear";
    EXPECT_TRUE(isRecordingDot(at(image, 16 + 3, 12))) << "the red dot without an icon";
    int orange = 0;
    for (int x = 27; x < 80; ++x) {
        const QColor c = at(image, x, 12);
        orange += (c.red() > 200 && c.green() > 100 && c.green() < 190 && c.blue() < 80) ? 1 : 0;
    }
    EXPECT_GT(orange, 0) << "1:15 in orange";
    EXPECT_GT(brightColumns(image, 12, 236, 336), 20) << "level bars on the right wing";

    preview.hovering = true;
    const QImage hovered = NotchRecorderView::renderPreview(preview, 1, clock);
    EXPECT_GT(hovered.height(), image.height() + 4) << "grows by 4 and shows the model line";
    EXPECT_TRUE(isDark(at(hovered, 180, 24 + 2))) << "the strip is 4 taller";
    // The model's short name lies inside the black strip, which grows to hold it: seen on any desktop.
    // The name is a light grey on the black. Its letters are so small that their strokes are drawn lighter
    // than their colour: white at half (5.3:1 in full) read at 4.1:1, so its full colour keeps 7:1.
    const QRect modelLine(120, 24 + 4, 120, hovered.height() - 24 - 4);
    EXPECT_GE(strongestContrastOn(hovered, modelLine, Qt::black), 7.0);
    const auto nameInRow = [&](int y) {
        for (int x = 150; x < 210; ++x) {
            const QColor c = at(hovered, x, y);
            if (c.alpha() > 200 && c.red() > 80 && c.green() > 80 && c.blue() > 80) {
                return true;
            }
        }
        return false;
    };
    int lineRows = 0;
    for (int y = 24 + 4; y < hovered.height(); ++y) {
        if (nameInRow(y)) {
            ++lineRows;
            EXPECT_TRUE(isDark(at(hovered, 100, y))) << "black beside the name at row " << y;
        }
    }
    EXPECT_GT(lineRows, 3) << "the model line is drawn";
    // The whole name where it fits, as large as the time: "Large" alone, in letters of 9 pixels, read as
    // a command to enlarge rather than the model. A name too long for the strip gives its short name.
    int inkColumns = 0;
    for (int x = 0; x < hovered.width(); ++x) {
        for (int y = 24 + 4; y < hovered.height(); ++y) {
            const QColor c = at(hovered, x, y);
            if (c.alpha() > 200 && c.red() > 80 && c.green() > 80 && c.blue() > 80) {
                ++inkColumns;
                break;
            }
        }
    }
    const QFontMetricsF elevenPixels(TextStyles::systemFont(11, QFont::Medium));
    EXPECT_GT(inkColumns, elevenPixels.horizontalAdvance(QStringLiteral("Whisper")))
        << "more than one word of the name";
    NotchRecorderView view(200, 24, clock);
    view.resize(360, view.contentHeight());
    view.setModelDisplayName(QStringLiteral("Whisper Large"));
    EXPECT_EQ(view.modelLine(), QStringLiteral("Whisper Large"));
    view.setModelDisplayName(QStringLiteral("Distil Whisper Large Version Three English Quantised Eight Bit"));
    EXPECT_EQ(view.modelLine(), QStringLiteral("Bit"));
    view.setModelDisplayName(std::nullopt);
    EXPECT_TRUE(view.modelLine().isEmpty());
}

// The transcription's time counts as the recording's does ("0:04", not "4s"), and the longer words that
// make still fit the strip's right wing whole, at the design size and at a larger desktop font.
TEST(PanelRender, TheNotchStripsTranscribingLineFitsItsWing) {
    FakeClock clock;
    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        ApplicationFont font;
        ApplicationFont::setPixels(pixels);
        NotchRecorderView view(200, 24, clock);
        view.resize(360, view.contentHeight());
        view.setContentVisible(true);
        view.setTranscribeStartDate(clock.wallNow().addSecs(-725));
        view.setRecordingState(RecordingState::transcribing);
        view.show();
        view.settle();
        const auto* line = view.findChild<ProcessingStatusDisplay*>();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->elapsedText(), QStringLiteral("12:05"));
        EXPECT_LE(line->contentWidth(), line->width()) << "nothing cut at the wing's edge";
        EXPECT_LE(line->mapTo(&view, QPoint(line->width(), 0)).x(), view.width());
    }
}

}  // namespace
