#pragma once

#include "platform/backends/DesktopBackendChooser.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdlib>

// The main of a benchmark that needs a Qt application (queued calls, stream events, widgets): the
// application, the log filtered as given (empty: as configured), then every registered benchmark.
// Unknown arguments are refused rather than ignored.
template <typename Application>
int runQtBenchmarks(int argc, char** argv, const QString& logFilterRules = {}) {
    Application app(argc, argv);
    DesktopBackendChooser::install();
    if (!logFilterRules.isEmpty()) {
        QLoggingCategory::setFilterRules(logFilterRules);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return EXIT_FAILURE;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}

// Widgets draw offscreen unless the run names a platform.
inline void drawOffscreenUnlessAsked() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}
