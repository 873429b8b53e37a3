// A model download's own cost: a generated 256 MB file fetched from a loopback server through the
// download path (streamed to a partial file, SHA-1 and size checked, synced, renamed) against a plain
// copy of the same file on the same disk. The network is loopback, so what remains is our handling of
// the bytes. Also how much the process's peak memory grows during the download: the file must stream,
// never sit in memory.
#include "QtBenchMain.h"
#include "platform/base/Clock.h"
#include "recognition/ModelDownloader.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <optional>

namespace {

constexpr qint64 kFileBytes = qint64(256) * 1024 * 1024;
constexpr qint64 kChunkBytes = qint64(1) * 1024 * 1024;

// The process's peak resident memory so far, in kibibytes.
qint64 peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

// Written a chunk at a time so that making it does not raise the peak we measure.
QByteArray writeGeneratedFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    QRandomGenerator generator(42);
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    for (qint64 written = 0; written < kFileBytes; written += kChunkBytes) {
        generator.fillRange(reinterpret_cast<quint32*>(chunk.data()), static_cast<qsizetype>(static_cast<std::size_t>(chunk.size()) / sizeof(quint32)));
        file.write(chunk);
        sha1.addData(chunk);
    }
    return sha1.result().toHex();
}

double mebibytesPerSecond(double seconds) {
    return static_cast<double>(kFileBytes) / (1024.0 * 1024.0) / seconds;
}

void BM_DownloadAgainstCopy(benchmark::State& state) {
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("served.bin"));
    const QByteArray digest = writeGeneratedFile(source);
    if (digest.isEmpty()) {
        state.SkipWithError("cannot write the generated file");
        return;
    }
    LoopbackHttpServer server;
    server.serveFile(QStringLiteral("/model.bin"), source);
    ModelDownloader downloader(Clock::system());

    double downloadSeconds = 0;
    double copySeconds = 0;
    qint64 peakGrowthKiB = 0;
    int round = 0;
    for (auto _ : state) {
        const QString target = folder.filePath(QStringLiteral("downloaded-%1.bin").arg(round));
        const QString copy = folder.filePath(QStringLiteral("copied-%1.bin").arg(round));
        ++round;

        ModelFileRequest request;
        request.url = server.url(QStringLiteral("/model.bin"));
        request.targetPath = target;
        request.expectedDigest = QString::fromLatin1(digest);
        request.isWhisperModel = false;
        const qint64 peakBefore = peakResidentKiB();
        const auto start = std::chrono::steady_clock::now();
        std::optional<ModelDownloadResult> result;
        QCoro::waitFor([](ModelDownloader& fetch, ModelFileRequest file,
                          std::optional<ModelDownloadResult>& out) -> QCoro::Task<> {
            QCoro::Task<ModelDownloadResult> transfer = fetch.download(std::move(file), [](double) {});
            out.emplace(co_await transfer);
        }(downloader, request, result));
        const auto downloaded = std::chrono::steady_clock::now();
        peakGrowthKiB = std::max(peakGrowthKiB, peakResidentKiB() - peakBefore);
        if (!result || !result->ok()) {
            state.SkipWithError("the download failed");
            return;
        }

        const auto copyStart = std::chrono::steady_clock::now();
        if (!QFile::copy(source, copy)) {
            state.SkipWithError("the copy failed");
            return;
        }
        // The download syncs its file before the rename; the copy pays the same.
        QFile copied(copy);
        if (copied.open(QIODevice::ReadWrite)) {
            ::fsync(copied.handle());
        }
        const auto copied_ = std::chrono::steady_clock::now();

        downloadSeconds += std::chrono::duration<double>(downloaded - start).count();
        copySeconds += std::chrono::duration<double>(copied_ - copyStart).count();
        state.SetIterationTime(std::chrono::duration<double>(downloaded - start).count());
        QFile::remove(target);
        QFile::remove(copy);
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["download_MiBps"] = mebibytesPerSecond(downloadSeconds / rounds);
    state.counters["copy_MiBps"] = mebibytesPerSecond(copySeconds / rounds);
    state.counters["download_over_copy_time"] = copySeconds > 0 ? downloadSeconds / copySeconds : 0;
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(peakGrowthKiB) / 1024.0;
}
BENCHMARK(BM_DownloadAgainstCopy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks<QCoreApplication>(argc, argv);
}
