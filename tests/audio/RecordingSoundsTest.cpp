#include "SoundTestFiles.h"
#include "audio/RecordingSounds.h"
#include "support/Eventually.h"
#include "support/Fixtures.h"
#include "support/RecordingSoundPrinter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

// The book of what the recordings of entries without words held: measured off the main thread on the first
// question, each file once; what the dictation itself told stands.

namespace {

class RecordingSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FIXTURE(jfk, "speech/jfk.wav");
        ASSERT_TRUE(QFile::copy(jfk, path("speech.wav")));
        ASSERT_TRUE(SoundTestFiles::writeSamples(path("muted.wav"), 16000, 1, std::vector<float>(3 * 16000, 0.0f)));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString url(const QString& name) const { return QUrl::fromLocalFile(path(name)).toString(); }
    bool measured() {
        return eventually([this] { return !m_book.isMeasuring(); });
    }

    QTemporaryDir m_dir;
    RecordingSounds m_book;
};

TEST_F(RecordingSoundsTest, AnEntryNotToldOfHasItsRecordingMeasuredOnce) {
    struct Case {
        const char* name;
        std::optional<QString> url;
        RecordingSound expected;
    };
    const Case cases[] = {
        {"speech", url(QStringLiteral("speech.wav")), RecordingSound::audible},
        {"a muted microphone", url(QStringLiteral("muted.wav")), RecordingSound::silent},
        {"a recording that is gone", url(QStringLiteral("gone.wav")), RecordingSound::unknown},
        {"no recording", std::nullopt, RecordingSound::unknown},
        {"a name that is no file URL", QStringLiteral("Recordings/speech.wav"), RecordingSound::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid entry = QUuid::createUuid();
        QSignalSpy changed(&m_book, &RecordingSounds::soundChanged);
        EXPECT_EQ(m_book.soundOf(entry, c.url), RecordingSound::unknown) << "nothing is known before it is measured";
        ASSERT_TRUE(measured());
        EXPECT_EQ(m_book.soundOf(entry, c.url), c.expected);
        EXPECT_EQ(changed.count(), c.expected == RecordingSound::unknown ? 0 : 1);
        if (!changed.isEmpty()) {
            EXPECT_EQ(changed.first().at(0).toUuid(), entry);
        }
        // Asked again, the file is not read again: gone meanwhile, it is still what it was.
        if (c.url) {
            QFile::remove(QUrl(*c.url).toLocalFile());
        }
        EXPECT_EQ(m_book.soundOf(entry, c.url), c.expected);
        EXPECT_FALSE(m_book.isMeasuring());
    }
}

// A dictation's WAV is replaced by its M4A copy: a question with the new file, after the old one could no
// longer be read, measures the new one.
TEST_F(RecordingSoundsTest, TheEntrysNewFileIsMeasuredWhereTheOldOneToldNothing) {
    const QUuid entry = QUuid::createUuid();
    EXPECT_EQ(m_book.soundOf(entry, url(QStringLiteral("converted-away.wav"))), RecordingSound::unknown);
    ASSERT_TRUE(measured());
    EXPECT_EQ(m_book.soundOf(entry, url(QStringLiteral("converted-away.wav"))), RecordingSound::unknown);
    m_book.soundOf(entry, url(QStringLiteral("speech.wav")));
    ASSERT_TRUE(measured());
    EXPECT_EQ(m_book.soundOf(entry, url(QStringLiteral("speech.wav"))), RecordingSound::audible);
}

// The silence gate's verdict on a recording with sound but no speech is the dictation's to tell: a
// measurement of the same file, under way or asked for later, does not overrule it.
TEST_F(RecordingSoundsTest, WhatTheDictationToldStandsOverAnyMeasurement) {
    const QUuid entry = QUuid::createUuid();
    QSignalSpy changed(&m_book, &RecordingSounds::soundChanged);
    m_book.soundOf(entry, url(QStringLiteral("speech.wav")));
    m_book.remember(entry, RecordingSound::silent);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(measured());
    EXPECT_EQ(m_book.soundOf(entry, url(QStringLiteral("speech.wav"))), RecordingSound::silent);
    EXPECT_EQ(changed.count(), 1) << "the measurement's answer is not news";

    const QUuid told = QUuid::createUuid();
    m_book.remember(told, RecordingSound::audible);
    EXPECT_EQ(m_book.soundOf(told, url(QStringLiteral("muted.wav"))), RecordingSound::audible);
    EXPECT_FALSE(m_book.isMeasuring()) << "nothing to measure";
}

}  // namespace
