#include "ui/history/TranscriptionRowDelegate.h"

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
         QStringLiteral("1:15"), QStringLiteral("Whisper Base"), QStringLiteral("· 2.3s"), "checkmark.circle.fill"},
        {"no length", entry(0, QStringLiteral("Whisper Base"), 1.0, QStringLiteral("failed")), std::nullopt,
         QStringLiteral("Whisper Base"), QStringLiteral("· 1.0s"), "exclamationmark.circle.fill"},
        {"processing without model", entry(3, std::nullopt, 0.5, QStringLiteral("pending")), QStringLiteral("0:03"),
         std::nullopt, QStringLiteral("· 0.5s"), "clock.fill"},
        {"zero processing", entry(3, QStringLiteral("M"), 0.0, std::nullopt), QStringLiteral("0:03"),
         QStringLiteral("M"), std::nullopt, "circle"},
        {"neither", entry(3, std::nullopt, std::nullopt, QStringLiteral("completed")), QStringLiteral("0:03"),
         std::nullopt, std::nullopt, "circle"},
    };
    for (const Case& c : cases) {
        const TranscriptionRowDelegate::Content row = TranscriptionRowDelegate::content(c.entry);
        EXPECT_EQ(row.lengthBadge, c.badge) << c.name;
        EXPECT_EQ(row.modelName, c.model) << c.name;
        EXPECT_EQ(row.processingTime, c.processing) << c.name;
        EXPECT_EQ(row.status.symbol, QString::fromLatin1(c.symbol)) << c.name;
        EXPECT_FALSE(row.date.isEmpty()) << c.name;
    }
}

}  // namespace
