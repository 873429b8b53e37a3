#pragma once

#include "RecordingSoundOutput.h"
#include "audio/SoundManager.h"
#include "core/NotificationManager.h"
#include "platform/base/UserDefaults.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A sound manager on a private defaults file and custom sounds folder, the fake clock, recording players and a
// recording unmute hook. The bundled sounds are the real resources.
class SoundManagerFixture : public ::testing::Test {
protected:
    using Kind = SoundJournal::Event::Kind;

    // Built on demand, so that a test can store settings or place files first. The journal starts empty
    // unless the test wants to see what start-up did.
    SoundManager& manager(bool keepStartupEvents = false) {
        if (!m_manager) {
            m_manager = std::make_unique<SoundManager>(defaults, clock, output, notes, customFolder);
            m_manager->setCueUnmuteHook(unmute);
            if (!keepStartupEvents) {
                journal.clear();
            }
        }
        return *m_manager;
    }

    QString customFile(const QString& name) const { return QDir(customFolder).filePath(name); }

    // Status notes wait on the clock to hide themselves; let them, so that no note outlives the clock.
    void TearDown() override { clock.advanceSeconds(60.0); }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    FakeClock clock;
    NotificationManager notes{clock};
    SoundJournal journal;
    RecordingSoundOutput output{journal};
    RecordingCueUnmuteHook unmute{journal};
    QString customFolder = dir.filePath(QStringLiteral("data/Quelvox/CustomSounds"));

private:
    std::unique_ptr<SoundManager> m_manager;
};
