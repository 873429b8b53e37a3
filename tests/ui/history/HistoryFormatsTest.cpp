#include "platform/base/DateFormatter.h"
#include "ui/history/TranscriptionMetrics.h"
#include "ui/history/TranscriptionStatusStyle.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using Tone = TranscriptionStatusStyle::Tone;

TEST(HistoryFormats, DurationsAreWholeMinutesAndSeconds) {
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},     {59.9, "0:59"},  {60, "1:00"}, {61, "1:01"},      {75.9, "1:15"},
        {3600, "60:00"}, {3725, "62:05"}, {-3, "0:00"}, {qQNaN(), "0:00"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(TranscriptionMetrics::formatDuration(seconds), QString::fromLatin1(text)) << seconds;
    }
}

TEST(HistoryFormats, ProcessingTimeHasOneDecimalAndAPointInEveryLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TranscriptionMetrics::formatProcessingTime(2.34), QStringLiteral("2.3s"));
    EXPECT_EQ(TranscriptionMetrics::formatProcessingTime(0.96), QStringLiteral("1.0s"));
    QLocale::setDefault(saved);
}

TEST(HistoryFormats, CharactersAreCountedAsTheUserSeesThem) {
    const std::pair<const char*, qint64> cases[] = {
        {"", 0},
        {"abc", 3},
        {"e\u0301te\u0301", 3},     // e + combining accent counts once
        {"😀", 1},                   // two UTF-16 units
        {"👩‍👩‍👧", 1},  // a family joined by zero-width joiners
        {"🇩🇪!", 2},                 // a flag is one
        {"  \n", 3},
    };
    for (const auto& [text, count] : cases) {
        EXPECT_EQ(TranscriptionMetrics::characterCount(QString::fromUtf8(text)), count) << text;
    }
}

// The controller stores "complete"; that is the status shown done. Other texts get a neutral circle.
TEST(HistoryFormats, StatusStyleFollowsTheStoredTextExactly) {
    struct Case {
        std::optional<QString> status;
        const char* symbol;
        Tone tone;
        const char* label;
    };
    const Case cases[] = {
        {QStringLiteral("complete"), "checkmark.circle.fill", Tone::green, "Complete"},
        {QStringLiteral("failed"), "exclamationmark.circle.fill", Tone::red, "Failed"},
        {QStringLiteral("pending"), "clock.fill", Tone::orange, "Pending"},
        {QStringLiteral("Complete"), "circle", Tone::secondary, "Complete"},
        {QStringLiteral("completed"), "circle", Tone::secondary, "Completed"},
        {QStringLiteral("in progress\tNOW"), "circle", Tone::secondary, "In Progress\tNow"},
        {QStringLiteral("re-queued"), "circle", Tone::secondary, "Re-queued"},
        {QString(), "circle", Tone::secondary, ""},
        {std::nullopt, "circle", Tone::secondary, "Unknown"},
    };
    for (const Case& c : cases) {
        const TranscriptionStatusStyle style = TranscriptionStatusStyle::forStatus(c.status);
        const std::string name = c.status ? c.status->toStdString() : "(none)";
        EXPECT_EQ(style.symbol, QString::fromLatin1(c.symbol)) << name;
        EXPECT_EQ(style.tone, c.tone) << name;
        EXPECT_EQ(style.label, QString::fromLatin1(c.label)) << name;
    }
}

// The exported and listed dates follow the locale's own medium date and short time, in the user's zone.
TEST(HistoryFormats, DatesUseTheLocalesStylesInTheGivenZone) {
    const QDateTime moment(QDate(2026, 3, 5), QTime(17, 4, 30), Qt::UTC);
    const QTimeZone berlin("Europe/Berlin");
    const DateFormatter english(DateFormatter::Style::medium, DateFormatter::Style::shortStyle,
                                QLocale(QLocale::English, QLocale::UnitedStates), berlin);
    const DateFormatter german(DateFormatter::Style::medium, DateFormatter::Style::shortStyle,
                               QLocale(QLocale::German, QLocale::Germany), berlin);
    const DateFormatter longEnglish(DateFormatter::Style::longStyle, DateFormatter::Style::shortStyle,
                                    QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc());
    // ICU separates the day period with a narrow no-break space.
    EXPECT_EQ(english.string(moment), QStringLiteral("Mar 5, 2026, 6:04\u202fPM"));
    EXPECT_EQ(german.string(moment), QStringLiteral("05.03.2026, 18:04"));
    EXPECT_EQ(longEnglish.string(moment), QStringLiteral("March 5, 2026 at 5:04\u202fPM"));
    EXPECT_EQ(english.string(QDateTime()), QString());
}

}  // namespace
