#pragma once

#include "platform/base/UserDefaults.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

// The main of the cleanup benchmarks: settings of their own (never the user's), a fresh install's
// filler and prompt settings, the log quiet as given, then every registered benchmark.
inline int runCleanupBenchmarks(int argc, char** argv, const QString& logFilterRules) {
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(logFilterRules);
    UserDefaults::standard().registerDefaults({
        {QStringLiteral("RemoveFillerWords"), true},
        {QStringLiteral("TranscriptionPrompt"), QStringLiteral("Proper punctuation and capitalization.")},
    });

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
