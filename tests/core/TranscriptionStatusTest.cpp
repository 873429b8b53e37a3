#include "core/TranscriptionStatus.h"

#include <gtest/gtest.h>

TEST(TranscriptionStatus, StoredTextsReadBackExactlyAndNothingElseDoes) {
    for (const TranscriptionStatus status :
         {TranscriptionStatus::pending, TranscriptionStatus::complete, TranscriptionStatus::failed}) {
        EXPECT_EQ(transcriptionStatusFromText(transcriptionStatusText(status)), status);
    }
    EXPECT_EQ(transcriptionStatusText(TranscriptionStatus::complete), QStringLiteral("complete"));
    // Readers compare the exact stored text: other spellings are not a status.
    for (const char* other : {"Complete", "complete ", "", "done"}) {
        EXPECT_EQ(transcriptionStatusFromText(QString::fromLatin1(other)), std::nullopt) << other;
    }
}
