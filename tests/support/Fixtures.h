#pragma once

#include <QString>

#include <gtest/gtest.h>

// Paths of the shared test fixtures (speech models, jfk.wav), read in place and never copied.
namespace Fixtures {
QString root();
// The fixture's absolute path, or an empty text when the file is not there.
QString path(const QString& relative);
// A folder that holds the Silero fixture under the name the silence gate looks for, as the app's
// voice-activity folder holds a downloaded copy (a link to the fixture, made once per process).
QString sileroFolder();
}  // namespace Fixtures

// Declares `var` as the fixture's path, or fails the test with where it was looked for.
#define ASSERT_FIXTURE(var, relative)                                                    \
    const QString var = Fixtures::path(QStringLiteral(relative));                        \
    ASSERT_FALSE(var.isEmpty()) << "Test fixture " << (relative) << " is missing under " \
                                << Fixtures::root().toStdString()                        \
                                << " (configure with -DQUELVOX_FIXTURES_DIR=<shared fixtures folder>)"
