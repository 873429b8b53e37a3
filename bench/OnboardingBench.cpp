// The first-run wizard's Continue on the dictionary packs step with all thirteen packs ticked: the click
// installs them before the page changes, so this is how long the wizard stands still. Each round starts
// from an empty store file.
#include "QtBenchMain.h"
#include "cleanup/DictionaryPackService.h"
#include "cleanup/WordReplacement.h"
#include "controller/DictationPeers.h"
#include "controller/TranscriptionState.h"
#include "core/OnboardingProbes.h"
#include "core/Transcription.h"
#include "platform/base/Clock.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/ModelStore.h"
#include "ui/onboarding/OnboardingModel.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using SteadyClock = std::chrono::steady_clock;

void BM_ContinueInstallsAllPacks(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = std::move(
            ModelStore::open(dir.filePath(QStringLiteral("default.store")),
                             ModelSchema(QVersionNumber(1, 0, 0), {Transcription::schema(), WordReplacement::schema()}))
                .value());
        UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        TranscriptionState::Services services = TranscriptionState::Services::standard(DictationPeers::none());
        services.workspace = nullptr;
        services.applicationFolder = dir.filePath(QStringLiteral("app"));
        TranscriptionState controller(store->mainContext(), services);
        OnboardingModel wizard(OnboardingModel::Services{controller, store->mainContext(), defaults, Clock::system(),
                                                         nullptr, OnboardingProbes::assumeGranted()});
        while (wizard.currentStep() < OnboardingModel::packs) {
            wizard.goForward();
        }
        for (const DictionaryPack& pack : DictionaryPackService::availablePacks()) {
            wizard.togglePack(pack.id);
        }
        state.ResumeTiming();

        const auto start = SteadyClock::now();
        wizard.goForward();
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
        if (!wizard.packsInstalled() || wizard.currentStep() != OnboardingModel::shortcuts) {
            state.SkipWithError("the packs were not installed");
            return;
        }
    }
}
BENCHMARK(BM_ContinueInstallsAllPacks)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    drawOffscreenUnlessAsked();
    return runQtBenchmarks<QApplication>(argc, argv, QStringLiteral("*.info=false"));
}
