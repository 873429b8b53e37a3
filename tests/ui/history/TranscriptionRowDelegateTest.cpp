#include "core/NoWordsStory.h"
#include "core/TranscriptionStatus.h"
#include "ui/common/TextStyle.h"
#include "ui/history/TranscriptionRowDelegate.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// What a row shows of an entry: the badge only for a length above 0, the text line only for a text, and
// the model and processing time each only when there is one.
TEST(TranscriptionRowDelegate, RowsShowWhatTheEntryHas) {
    struct Case {
        const char* name;
        TranscriptionSummary entry;
        std::optional<QString> badge;
        std::optional<QString> model;
        std::optional<QString> processing;
        const char* symbol;
        const char* footer;  // the third line, a single space between its parts
    };
    const auto entry = [](double duration, std::optional<QString> model, std::optional<double> processing,
                          std::optional<QString> status) {
        TranscriptionSummary summary;
        summary.text = QStringLiteral("text");
        summary.timestamp = QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);
        summary.duration = duration;
        summary.transcriptionModelName = std::move(model);
        summary.transcriptionDuration = processing;
        summary.transcriptionStatus = std::move(status);
        return summary;
    };
    const Case cases[] = {
        {"everything", entry(75.9, QStringLiteral("Whisper Base"), 2.34, QStringLiteral("complete")),
         QStringLiteral("1:15"), QStringLiteral("Whisper Base"), QStringLiteral("· 2.3s"), "checkmark.circle.fill",
         "Whisper Base · 2.3s"},
        {"no length", entry(0, QStringLiteral("Whisper Base"), 1.0, QStringLiteral("failed")), std::nullopt,
         QStringLiteral("Whisper Base"), QStringLiteral("· 1.0s"), "exclamationmark.circle.fill",
         "Whisper Base · 1.0s"},
        {"processing without model", entry(3, std::nullopt, 0.5, QStringLiteral("complete")), QStringLiteral("0:03"),
         std::nullopt, QStringLiteral("· 0.5s"), "checkmark.circle.fill", "· 0.5s"},
        {"zero processing", entry(3, QStringLiteral("M"), 0.0, std::nullopt), QStringLiteral("0:03"),
         QStringLiteral("M"), std::nullopt, "circle", "M"},
        {"neither", entry(3, std::nullopt, std::nullopt, QStringLiteral("completed")), QStringLiteral("0:03"),
         std::nullopt, std::nullopt, "circle", ""},
        // Complete, but not in the store yet (a full disk): no check mark until it is.
        {"not saved yet",
         [&] {
             TranscriptionSummary waiting = entry(3, QStringLiteral("M"), std::nullopt, QStringLiteral("complete"));
             waiting.notSavedYet = true;
             return waiting;
         }(),
         QStringLiteral("0:03"), QStringLiteral("M"), std::nullopt, "exclamationmark.triangle.fill", "M"},
    };
    for (const Case& c : cases) {
        const TranscriptionRowDelegate::Content row =
            TranscriptionRowDelegate::content(c.entry, HistoryGrouping::Group::older);
        EXPECT_EQ(row.lengthBadge, c.badge) << c.name;
        EXPECT_EQ(row.modelName, c.model) << c.name;
        EXPECT_EQ(row.processingTime, c.processing) << c.name;
        EXPECT_EQ(row.footer(), QString::fromUtf8(c.footer)) << c.name;
        EXPECT_EQ(row.status.symbol, QString::fromLatin1(c.symbol)) << c.name;
        EXPECT_FALSE(row.date.isEmpty()) << c.name;
        EXPECT_EQ(row.stateWord, std::nullopt) << c.name << ": a text says what it is";
    }
}

// An entry without a text says what it is doing after its date, where a blank row would say nothing: one
// being transcribed, or one finished without words (with no recording to tell of, the story that claims
// nothing about the microphone). A failed entry keeps its reason as its text, and one whose recording a retry
// transcribes again says so in place of the text the retry replaces.
TEST(TranscriptionRowDelegate, AnEntryWithoutTextSaysItIsBeingTranscribed) {
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> status;
        std::optional<QString> word;
    };
    const Case cases[] = {
        {"pending, no text", QString(), QStringLiteral("pending"), QStringLiteral("Transcribing…")},
        {"pending with text: a retry under way", QStringLiteral("Transcription Failed: interrupted"),
         QStringLiteral("pending"), QStringLiteral("Transcribing again…")},
        {"complete, empty", QString(), QStringLiteral("complete"),
         kNoWordsTitle + QStringLiteral(". ") + kNoWordsAdvice},
        {"failed", QStringLiteral("Transcription Failed: no model"), QStringLiteral("failed"), std::nullopt},
    };
    for (const Case& c : cases) {
        TranscriptionSummary summary;
        summary.text = c.text;
        summary.timestamp = QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);
        summary.transcriptionStatus = c.status;
        const TranscriptionRowDelegate::Content row =
            TranscriptionRowDelegate::content(summary, HistoryGrouping::Group::older);
        EXPECT_EQ(row.stateWord, c.word) << c.name;
        EXPECT_EQ(row.text, c.text) << c.name;
    }
}

// A row is one line high when its text fits the width and two when it does not: measured wrongly, the second
// line of a text is cut off or an empty line is left under it. Checked against what the text laid out at that
// width takes, around the point where one more letter no longer fits.
TEST(TranscriptionRowDelegate, ARowTakesTheLinesItsTextNeeds) {
    const QFont body = TextStyles::font(TextStyle::body);
    const QFontMetrics metrics(body);
    const auto laidOutLines = [&](const QString& text, int width) {
        QTextLayout layout(text, body);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        return std::min(lines, TranscriptionRowDelegate::kTextLines);
    };
    // The most repeats of `unit` that fit `width`.
    const auto fitting = [&](const QString& unit, int width) {
        QString text;
        while (metrics.horizontalAdvance(text + unit) <= width) {
            text += unit;
        }
        return text;
    };
    const QString sentence =
        QStringLiteral("Call the garage about the winter tyres and ask whether they can fit them.");
    struct Case {
        const char* name;
        QString text;
        int width;
        int lines;
    };
    const std::vector<Case> cases = {
        {"empty", QString(), 276, 0},
        {"a short sentence", QStringLiteral("Buy oat milk."), 276, 1},
        {"a sentence too long for a narrow list", sentence, 276, 2},
        {"the same sentence in a wide one", sentence, 600, 1},
        {"wide letters that just fit", fitting(QStringLiteral("W"), 276), 276, 1},
        {"one wide letter more", fitting(QStringLiteral("W"), 276) + u'W', 276, 2},
        // Narrow letters: far more of them fit than a line of average letters holds.
        {"narrow letters that just fit", fitting(QStringLiteral("l"), 300), 300, 1},
        {"one narrow letter more", fitting(QStringLiteral("l"), 300) + u'l', 300, 2},
        {"a line break in a short text", QStringLiteral("Dear Anna,\nsee you soon."), 276, 2},
        {"a dictation of many sentences", sentence.repeated(12), 276, 2},
        {"emoji that just fit", fitting(QStringLiteral("\U0001F600"), 276), 276, 1},
        {"one emoji more", fitting(QStringLiteral("\U0001F600"), 276) + QStringLiteral("\U0001F600"), 276, 2},
        {"Chinese that just fits", fitting(QStringLiteral("\u6211\u4eec"), 276), 276, 1},
        {"Chinese too long", fitting(QStringLiteral("\u6211\u4eec"), 276) + QStringLiteral("\u6211\u4eec"), 276, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TranscriptionRowDelegate::textLines(c.text, c.width), c.lines) << c.name;
        if (!c.text.isEmpty() && !c.text.contains(u'\n')) {
            EXPECT_EQ(laidOutLines(c.text, c.width), c.lines) << c.name << " (laid out)";
        }
    }
}

}  // namespace
