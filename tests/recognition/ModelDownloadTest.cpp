// Model downloads through the controller against a loopback server that serves the real test models
// under catalogue names: what gets listed, what stays on disk, which note the user gets.
#include "ModelDownloadHarness.h"
#include "RecognitionTestSupport.h"
#include "recognition/BundleResources.h"
#include "recognition/ModelDownloader.h"
#include "recognition/VoiceActivityModel.h"
#include "recognition/WhisperModelWarmupCoordinator.h"
#include "support/Eventually.h"
#include "support/Fixtures.h"
#include "support/ZipFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kFast = QStringLiteral("ggml-large-v3-turbo");
const QString kLite = QStringLiteral("ggml-large-v3-turbo-q5_0");
const QString kFastFile = kFast + QStringLiteral(".bin");
const QString kFastPath = QStringLiteral("/models/") + kFastFile;
const QString kConnectionNote = QStringLiteral("Download failed \u2014 check your internet connection");
const QString kTimeoutNote = QStringLiteral("Download timed out \u2014 try again");
const QString kFailedFast = QStringLiteral("Download failed for Whisper Fast");
// Most cases fetch the quantised model, which is not warmed up after its download.
const QString kLiteFile = kLite + QStringLiteral(".bin");
const QString kLitePath = QStringLiteral("/models/") + kLiteFile;
const QString kFailedLite = QStringLiteral("Download failed for Whisper Lite");

QByteArray fixtureBytes(const char* name) {
    const QString path = Fixtures::path(QStringLiteral("speech/") + QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << "missing fixture " << name;
    return path.isEmpty() ? QByteArray() : ModelDownloadHarness::fileBytes(path);
}

struct Progress {
    QList<double> values;  // every "_main" value the controller published, in order
};

void recordProgress(TranscriptionState& state, const QString& key, Progress& progress) {
    QObject::connect(&state, &TranscriptionState::downloadProgressChanged, &state, [&state, key, &progress] {
        if (state.downloadProgress().contains(key)) {
            const double value = state.downloadProgress().value(key);
            if (progress.values.isEmpty() || progress.values.back() != value) {
                progress.values.append(value);
            }
        }
    });
}

using ZipEntry = ZipFixture::Entry;

// A zip archive as a Unix zip tool writes it, modes and all.
QByteArray makeZip(const QString& folder, const QList<ZipEntry>& entries) {
    return ZipFixture::write(folder + QStringLiteral("/made.zip"), entries);
}

class ModelDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_tiny = fixtureBytes("for-tests-ggml-tiny.bin");
        ASSERT_FALSE(m_tiny.isEmpty());
    }

    ModelDownloadHarness m_harness;
    QByteArray m_tiny;
};

TEST_F(ModelDownloadTest, WholeDownloadIsListedSelectedAndWarmedWithStepwiseProgress) {
    auto& server = m_harness.server();
    LoopbackHttpServer::FileOptions stalling;
    stalling.stallAfter = m_tiny.size() / 3;
    server.serveBytes(kFastPath, m_tiny, stalling);
    // Only deleting the current model leaves the controller without one; the first download then becomes it.
    QFile(QDir(m_harness.modelsDirectory()).filePath(QStringLiteral("x.bin"))).open(QIODevice::WriteOnly);
    m_harness.state().loadAvailableModels();
    m_harness.state().setDefaultTranscriptionModel(ImportedLocalModel::forFile(QStringLiteral("x")));
    ASSERT_FALSE(m_harness.state().availableModels().isEmpty()) << "x.bin is not listed";
    ASSERT_TRUE(RecognitionTest::await(m_harness.state().deleteModel(m_harness.state().availableModels().front())));
    ASSERT_FALSE(m_harness.state().currentTranscriptionModel());
    Progress progress;
    recordProgress(m_harness.state(), kFast + QStringLiteral("_main"), progress);

    QCoro::Task<> download = m_harness.state().downloadModel(
        ModelDownloadHarness::catalogueModel(kFast, ModelDownloadHarness::sha1(m_tiny)));
    EXPECT_TRUE(m_harness.state().runningDownloads().contains(kFast)) << "running from the click on";
    ASSERT_TRUE(eventually([&] { return server.pausedCount() == 1 && !progress.values.isEmpty(); }));
    m_harness.clock().advanceSeconds(1);  // the throttle lets the next value through
    server.release();
    RecognitionTest::await(std::move(download));

    EXPECT_EQ(m_harness.listedNames(), QStringList{kFast});
    EXPECT_EQ(m_harness.folderEntries(), QStringList{kFastFile}) << "no partial or resume file is left";
    EXPECT_EQ(ModelDownloadHarness::fileBytes(QDir(m_harness.modelsDirectory()).filePath(kFastFile)), m_tiny);
    ASSERT_TRUE(m_harness.state().currentTranscriptionModel());
    EXPECT_EQ(m_harness.state().currentTranscriptionModel()->name(), kFast);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("SelectedTranscriptionModel")), kFast);
    EXPECT_TRUE(m_harness.state().downloadProgress().isEmpty());
    EXPECT_TRUE(m_harness.state().runningDownloads().isEmpty());
    EXPECT_EQ(m_harness.lastNote(), QString()) << "the library shows no note on success";
    ASSERT_GE(progress.values.size(), 2);
    for (double value : progress.values) {
        EXPECT_GE(value, 0.01);
        EXPECT_NEAR(value * 100, std::round(value * 100), 1e-9) << value;
    }
    EXPECT_TRUE(WhisperModelWarmupCoordinator::shared().warmingModels().contains(kFast))
        << "a fresh download is warmed up";
    EXPECT_TRUE(eventually([] { return WhisperModelWarmupCoordinator::shared().warmingModels().isEmpty(); },
                           std::chrono::seconds(60)));
}

// Each case serves something for "Whisper Lite" and downloads it once.
TEST_F(ModelDownloadTest, FailuresListNothingAndNameTheirCause) {
    struct Case {
        const char* name;
        std::function<void(ModelDownloadHarness&, const QByteArray& tiny)> serve;
        QByteArray sha1;  // "tiny": the served model's own digest
        QString note;
        QStringList leftInFolder;
        // Runs while the download is under way, for cases that act mid-transfer.
        std::function<void(ModelDownloadHarness&)> meanwhile = {};
    };
    const QString partial = kLiteFile + QStringLiteral(".part");
    const QString resume = kLiteFile + QStringLiteral(".part.resume");
    auto stallHalfWay = [](ModelDownloadHarness& h, const QByteArray& tiny) {
        LoopbackHttpServer::FileOptions options;
        options.stallAfter = tiny.size() / 2;
        h.server().serveBytes(kLitePath, tiny, options);
    };
    const Case cases[] = {
        {"not found", [](ModelDownloadHarness&, const QByteArray&) {}, "tiny", kFailedLite, {}},
        {"refused port",
         [](ModelDownloadHarness& h, const QByteArray&) {
             h.setBaseAddress(QStringLiteral("http://127.0.0.1:%1/models/").arg(LoopbackHttpServer::refusedPort()));
         },
         "tiny",
         kFailedLite,
         {}},
        {"cut off half-way keeps the partial",
         [](ModelDownloadHarness& h, const QByteArray& tiny) {
             LoopbackHttpServer::FileOptions options;
             options.closeAfter = tiny.size() / 2;
             h.server().serveBytes(kLitePath, tiny, options);
         },
         "tiny",
         kConnectionNote,
         {partial, resume}},
        {"cut off without a validator keeps nothing",
         [](ModelDownloadHarness& h, const QByteArray& tiny) {
             LoopbackHttpServer::FileOptions options;
             options.closeAfter = tiny.size() / 2;
             options.sendEtag = false;
             options.sendLastModified = false;
             h.server().serveBytes(kLitePath, tiny, options);
         },
         "tiny",
         kConnectionNote,
         {}},
        {"wrong digest",
         [](ModelDownloadHarness& h, const QByteArray& tiny) { h.server().serveBytes(kLitePath, tiny); },
         "0123456789abcdef0123456789abcdef01234567",
         kFailedLite,
         {}},
        {"broken structure",
         [](ModelDownloadHarness& h, const QByteArray& tiny) {
             h.server().serveBytes(kLitePath, tiny.left(tiny.size() - 4096));
         },
         {},
         kFailedLite,
         {}},
        {"not a model at all",
         [](ModelDownloadHarness& h, const QByteArray&) {
             h.server().serveBytes(kLitePath, "<html>Rate limited</html>");
         },
         {},
         kFailedLite,
         {}},
        {"redirect",
         [](ModelDownloadHarness& h, const QByteArray& tiny) {
             h.server().redirect(kLitePath, "/cdn/blob");
             h.server().serveBytes(QStringLiteral("/cdn/blob"), tiny);
         },
         "tiny",
         QString(),
         {kLiteFile}},
        {"redirect loop",
         [](ModelDownloadHarness& h, const QByteArray&) {
             h.server().redirect(kLitePath, "/b");
             h.server().redirect(QStringLiteral("/b"), kLitePath.toLatin1());
         },
         "tiny",
         kFailedLite,
         {}},
        {"redirect to plain http elsewhere",
         [](ModelDownloadHarness& h, const QByteArray&) {
             h.server().redirect(kLitePath, "http://models.example.com/x.bin");
         },
         "tiny",
         kFailedLite,
         {}},
        {"no room on the disk",
         [](ModelDownloadHarness& h, const QByteArray& tiny) {
             h.server().serveBytes(kLitePath, tiny);
             h.state().modelDownloader().setFreeSpaceProbe([](const QString&) { return qint64(10) * 1024 * 1024; });
         },
         "tiny",
         kFailedLite,
         {}},
        {"slow, then cancelled",
         stallHalfWay,
         "tiny",
         QString(),
         {},
         [](ModelDownloadHarness& h) { h.state().cancelDownload(kLite); }},
        {"slow, then timed out",
         stallHalfWay,
         "tiny",
         kTimeoutNote,
         {partial, resume},
         [](ModelDownloadHarness& h) {
             h.clock().advanceSeconds(ModelDownloader::kTransferTimeoutSeconds - 1);
             FakeClock::flushQueuedWork();
             EXPECT_FALSE(h.state().runningDownloads().isEmpty()) << "not before the time-out";
             h.clock().advanceSeconds(1);
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelDownloadHarness harness;
        c.serve(harness, m_tiny);
        const QByteArray sha1 = c.sha1 == "tiny" ? ModelDownloadHarness::sha1(m_tiny) : c.sha1;

        QCoro::Task<> download = harness.state().downloadModel(ModelDownloadHarness::catalogueModel(kLite, sha1));
        if (c.meanwhile) {
            ASSERT_TRUE(eventually([&] {
                return harness.server().pausedCount() == 1 &&
                       harness.state().downloadProgress().contains(kLite + QStringLiteral("_main"));
            }));
            c.meanwhile(harness);
        }
        RecognitionTest::await(std::move(download));

        EXPECT_EQ(harness.lastNote(), c.note);
        EXPECT_EQ(harness.folderEntries(), c.leftInFolder);
        EXPECT_EQ(harness.listedNames(),
                  c.note.isEmpty() && !c.leftInFolder.isEmpty() ? QStringList{kLite} : QStringList{});
        EXPECT_TRUE(harness.state().downloadProgress().isEmpty());
        EXPECT_TRUE(harness.state().runningDownloads().isEmpty());
        // The model's card says why, in a whole sentence; a cancel or a success says nothing.
        const QString sentence = harness.state().modelFailures().value(kLite);
        EXPECT_EQ(sentence.isEmpty(), c.note.isEmpty()) << sentence.toStdString();
        if (!c.note.isEmpty()) {
            EXPECT_TRUE(sentence.startsWith(QStringLiteral("Whisper Lite could not be ")) &&
                        sentence.endsWith(QLatin1Char('.')))
                << sentence.toStdString();
        }
        // What was kept to be continued is published, now and at the next launch.
        const bool kept = c.leftInFolder.contains(partial);
        EXPECT_EQ(harness.state().partialDownloads().contains(kLite), kept);
        harness.relaunch();
        EXPECT_EQ(harness.listedNames(),
                  c.note.isEmpty() && !c.leftInFolder.isEmpty() ? QStringList{kLite} : QStringList{})
            << "the next launch lists the same";
        EXPECT_EQ(harness.state().partialDownloads().value(kLite, 0), kept ? m_tiny.size() / 2 : 0);
    }
}

// What an unfinished download kept can be thrown away from its card: its own two files go, nothing else
// of the folder, and never while the download runs.
TEST_F(ModelDownloadTest, DiscardingAnUnfinishedDownloadDeletesOnlyItsOwnFiles) {
    LoopbackHttpServer::FileOptions cutOff;
    cutOff.closeAfter = m_tiny.size() / 2;
    m_harness.server().serveBytes(kLitePath, m_tiny, cutOff);
    RecognitionTest::await(m_harness.state().downloadModel(
        ModelDownloadHarness::catalogueModel(kLite, ModelDownloadHarness::sha1(m_tiny))));
    ASSERT_TRUE(m_harness.state().partialDownloads().contains(kLite));

    const QDir folder(m_harness.modelsDirectory());
    QTemporaryDir outside;
    for (const QString& name : {QStringLiteral("mine.bin"), QStringLiteral("notes.txt")}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    QFile precious(outside.filePath(QStringLiteral("precious")));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("keep me");
    precious.close();
    // A link by a partial file's name is not ours to delete, nor is what it points to.
    ASSERT_TRUE(QFile::link(precious.fileName(), folder.filePath(kFastFile + QStringLiteral(".part"))));
    m_harness.state().loadAvailableModels();

    EXPECT_TRUE(m_harness.state().discardPartialDownload(kLite));
    EXPECT_TRUE(m_harness.state().discardPartialDownload(kFast));

    EXPECT_EQ(m_harness.folderEntries(), (QStringList{kFastFile + QStringLiteral(".part"), QStringLiteral("mine.bin"),
                                                      QStringLiteral("notes.txt")}));
    EXPECT_EQ(ModelDownloadHarness::fileBytes(precious.fileName()), "keep me");
    EXPECT_FALSE(m_harness.state().partialDownloads().contains(kLite));
    EXPECT_TRUE(m_harness.state().modelFailures().isEmpty()) << "the failure went with what it left";

    // Under way: refused, and the transfer keeps its file.
    LoopbackHttpServer::FileOptions stalling;
    stalling.stallAfter = m_tiny.size() / 2;
    m_harness.server().serveBytes(kLitePath, m_tiny, stalling);
    QCoro::Task<> download = m_harness.state().downloadModel(ModelDownloadHarness::catalogueModel(kLite));
    ASSERT_TRUE(eventually([&] { return m_harness.server().pausedCount() == 1; }));
    EXPECT_FALSE(m_harness.state().discardPartialDownload(kLite));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(kLiteFile + QStringLiteral(".part"))));
    m_harness.state().cancelDownload(kLite);
    RecognitionTest::await(std::move(download));
}

// No package the build may use holds the silence gate's model: the first whisper model brings it, from
// the same host, and only the pinned file is kept. Whatever becomes of it, the model download is not
// affected and the user is told nothing (the app works without the gate; its log says so).
TEST_F(ModelDownloadTest, TheSilenceGateModelComesOnceWithTheFirstModelAndOnlyAsPinned) {
    const QByteArray silero = fixtureBytes("for-tests-silero-v6.2.0-ggml.bin");
    ASSERT_FALSE(silero.isEmpty());
    struct Case {
        const char* name;
        QString base;       // the model host's address for whisper models
        QString vadPath;    // where the host is asked for the voice-activity model
        QByteArray served;  // empty: not served at all
        bool kept;
    };
    const QString repository = QStringLiteral("/ggerganov/whisper.cpp/resolve/main/");
    const QString published = QStringLiteral("/ggml-org/whisper-vad/resolve/main/ggml-silero-v6.2.0.bin");
    const Case cases[] = {
        {"from the repository host", repository, published, silero, true},
        {"from a mirror's folder", QStringLiteral("/mirror/"), QStringLiteral("/mirror/ggml-silero-v6.2.0.bin"),
         silero, true},
        {"another file under its name", repository, published, silero.left(silero.size() - 1) + 'x', false},
        {"not on the host", repository, published, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelDownloadHarness harness(false);
        harness.setBaseAddress(harness.server().url(c.base).toString());
        harness.server().serveBytes(c.base + kLiteFile, m_tiny);
        harness.server().serveBytes(c.base + kFastFile, m_tiny);
        if (!c.served.isEmpty()) {
            harness.server().serveBytes(c.vadPath, c.served);
        }
        const QString kept = VoiceActivityModel::path(harness.state().applicationFolder());
        RecognitionTest::LogCapture log;

        RecognitionTest::await(harness.state().downloadModel(
            ModelDownloadHarness::catalogueModel(kLite, ModelDownloadHarness::sha1(m_tiny))));

        EXPECT_EQ(harness.listedNames(), QStringList{kLite}) << "the model is there whatever the gate's model did";
        EXPECT_EQ(harness.lastNote(), QString());
        EXPECT_TRUE(harness.state().modelFailures().isEmpty());
        EXPECT_EQ(harness.folderEntries(), QStringList{kLiteFile}) << "nothing of the gate in the models folder";
        EXPECT_EQ(harness.server().requestsTo(c.vadPath).size(), 1);
        EXPECT_EQ(QFileInfo::exists(kept), c.kept);
        if (c.kept) {
            EXPECT_EQ(ModelDownloadHarness::fileBytes(kept), silero);
            EXPECT_EQ(BundleResources({VoiceActivityModel::folder(harness.state().applicationFolder())})
                          .path(QString::fromLatin1(VoiceActivityModel::kName), QStringLiteral("bin")),
                      kept)
                << "where the silence gate looks";
        } else {
            EXPECT_EQ(log.count(QStringLiteral("Silence gate: its voice-activity model could not be downloaded")), 1);
            EXPECT_FALSE(QFileInfo::exists(ModelDownloader::partialPath(kept))) << "no part of a wrong file stays";
        }

        // The next model: fetched again only while it is still missing.
        RecognitionTest::await(harness.state().downloadModel(
            ModelDownloadHarness::catalogueModel(kFast, ModelDownloadHarness::sha1(m_tiny))));
        EXPECT_EQ(harness.server().requestsTo(c.vadPath).size(), c.kept ? 1 : 2);
    }
}

TEST_F(ModelDownloadTest, AddressesOtherThanHttpsOrThisMachineAreRefusedSilently) {
    const struct {
        const char* base;
        bool allowed;
    } cases[] = {
        {"http://models.example.com/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///tmp/", false},
        {"not an address", false},
        {"https://huggingface.co/ggerganov/whisper.cpp/resolve/main/", true},
        {"http://127.0.0.1:1/", true},
        {"http://[::1]:1/", true},
        {"http://localhost:1/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(ModelDownloader::isAllowedAddress(QUrl(QString::fromLatin1(c.base) + kLiteFile)), c.allowed);
    }

    RecognitionTest::LogCapture log;
    m_harness.setBaseAddress(QStringLiteral("http://127.0.0.2.example.com/models/"));
    RecognitionTest::await(m_harness.state().downloadModel(ModelDownloadHarness::catalogueModel(kLite)));
    EXPECT_EQ(m_harness.lastNote(), QString());
    EXPECT_TRUE(m_harness.state().runningDownloads().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("Not downloading")), 1);
}

TEST_F(ModelDownloadTest, SecondClickWhileRunningStartsNothing) {
    auto& server = m_harness.server();
    LoopbackHttpServer::FileOptions stalling;
    stalling.stallAfter = 1000;
    server.serveBytes(kLitePath, m_tiny, stalling);
    const LocalModel model = ModelDownloadHarness::catalogueModel(kLite, ModelDownloadHarness::sha1(m_tiny));

    QCoro::Task<> first = m_harness.state().downloadModel(model);
    QCoro::Task<> second = m_harness.state().downloadModel(model);
    RecognitionTest::await(std::move(second));
    EXPECT_TRUE(m_harness.state().runningDownloads().contains(kLite)) << "the second call ends at once";
    ASSERT_TRUE(eventually([&] { return server.pausedCount() == 1; }));
    server.release();
    RecognitionTest::await(std::move(first));

    EXPECT_EQ(server.requestsTo(kLitePath).size(), 1);
    EXPECT_EQ(m_harness.listedNames(), QStringList{kLite});
}

// A transfer cut off half-way is continued by the next download as far as the server allows.
TEST_F(ModelDownloadTest, CutOffTransferIsContinuedWhereTheServerAgrees) {
    using RH = LoopbackHttpServer::RangeHandling;
    struct Case {
        const char* name;
        RH ranges;
        bool fileChanged;  // the server's validator differs on the second try
        bool appended;     // the second request asked for a range and its 206 was appended
    };
    const Case cases[] = {
        {"same file, ranges honoured", RH::Honour, false, true},
        {"file changed on the server", RH::Honour, true, false},
        {"server ignores ranges", RH::Ignore, false, false},
        {"server sends the wrong range", RH::WrongStart, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelDownloadHarness harness;
        const LocalModel model = ModelDownloadHarness::catalogueModel(kLite, ModelDownloadHarness::sha1(m_tiny));
        // Interrupted by the time-out: a connection the server closes mid-body can make the network layer
        // send the request again behind our back, which would blur what the second run asked for.
        LoopbackHttpServer::FileOptions stalling;
        stalling.etag = "\"v1\"";
        stalling.stallAfter = m_tiny.size() / 2;
        harness.server().serveBytes(kLitePath, m_tiny, stalling);
        QCoro::Task<> first = harness.state().downloadModel(model);
        ASSERT_TRUE(eventually([&] {
            return harness.server().pausedCount() == 1 &&
                   harness.state().downloadProgress().contains(kLite + QStringLiteral("_main"));
        }));
        harness.clock().advanceSeconds(ModelDownloader::kTransferTimeoutSeconds);
        RecognitionTest::await(std::move(first));
        ASSERT_EQ(harness.lastNote(), kTimeoutNote);
        const QString partialPath = ModelDownloader::partialPath(QDir(harness.modelsDirectory()).filePath(kLiteFile));
        // Whatever had arrived when time ran out is kept.
        const qint64 kept = QFileInfo(partialPath).size();
        ASSERT_GT(kept, 0);
        ASSERT_TRUE(eventually([&] { return harness.server().openConnections() == 0; }));
        const qint64 sentBefore = harness.server().bodyBytesSent();

        LoopbackHttpServer::FileOptions whole;
        whole.etag = c.fileChanged ? "\"v2\"" : "\"v1\"";
        whole.ranges = c.ranges;
        harness.server().serveBytes(kLitePath, m_tiny, whole);
        harness.server().clearRequests();
        RecognitionTest::await(harness.state().downloadModel(model));

        EXPECT_EQ(harness.listedNames(), QStringList{kLite});
        EXPECT_EQ(harness.folderEntries(), QStringList{kLiteFile});
        EXPECT_EQ(ModelDownloadHarness::fileBytes(QDir(harness.modelsDirectory()).filePath(kLiteFile)), m_tiny);
        const QList<LoopbackHttpServer::Request> requests = harness.server().requestsTo(kLitePath);
        ASSERT_FALSE(requests.isEmpty());
        EXPECT_EQ(requests.front().header("Range"), "bytes=" + QByteArray::number(kept) + '-');
        EXPECT_EQ(requests.front().header("If-Range"), "\"v1\"");
        const qint64 sent = harness.server().bodyBytesSent() - sentBefore;
        EXPECT_EQ(sent == m_tiny.size() - kept, c.appended) << "bytes served: " << sent;
        EXPECT_GE(sent, m_tiny.size() - kept);
    }
}

TEST_F(ModelDownloadTest, InconsistentPartialAnswerIsRefusedAndForgotten) {
    // A 206 that declares a larger file than it then delivers.
    const QString target = QDir(m_harness.modelsDirectory()).filePath(kLiteFile);
    QFile partial(ModelDownloader::partialPath(target));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(m_tiny.left(100));
    partial.close();
    QFile info(ModelDownloader::resumeInfoPath(target));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(R"({"url":")" + (m_harness.baseAddress() + kLiteFile).toUtf8() + R"(","validator":"\"v1\""})");
    info.close();
    m_harness.server().answer(kLitePath,
                              LoopbackHttpServer::Answer::text(m_tiny.mid(100, 100), 206, "application/octet-stream")
                                  .header("Content-Range", "bytes 100-199/5000")
                                  .header("ETag", "\"v1\""));

    RecognitionTest::await(m_harness.state().downloadModel(
        ModelDownloadHarness::catalogueModel(kLite, ModelDownloadHarness::sha1(m_tiny))));

    EXPECT_EQ(m_harness.lastNote(), kFailedLite);
    EXPECT_EQ(m_harness.folderEntries(), QStringList{});
    ASSERT_FALSE(m_harness.server().requests().isEmpty()) << "the download asked the server nothing";
    EXPECT_EQ(m_harness.server().requests().front().header("Range"), "bytes=100-");
}

// The encoder archive path is off on Linux; switched on it fetches and unpacks "<name>-encoder.mlmodelc".
TEST_F(ModelDownloadTest, EncoderArchivesAreUnpackedOnlyWhenEveryEntryStaysInside) {
    const QByteArray folder = (kFast + QStringLiteral("-encoder.mlmodelc/")).toLatin1();
    struct Case {
        const char* name;
        QList<ZipEntry> entries;
        bool unpacked;
    };
    const Case cases[] = {
        {"good", {{folder, {}}, {folder + "model.mil", "weights"}, {folder + "weights/weight.bin", "w"}}, true},
        {"no folder", {{"other-encoder.mlmodelc/model.mil", "weights"}}, false},
        {"dot-dot", {{folder + "model.mil", "weights"}, {folder + "../../escaped.txt", "x"}}, false},
        {"absolute", {{folder + "model.mil", "weights"}, {"/tmp/quelvox-escaped.txt", "x"}}, false},
        {"link", {{folder + "model.mil", "weights"}, {folder + "outside", "/etc", true}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelDownloadHarness harness;
        harness.state().setEncoderDownloadsEnabled(true);
        ASSERT_TRUE(harness.state().hasEncoderDownload(kFast));
        EXPECT_FALSE(harness.state().hasEncoderDownload(kLite)) << "quantised models publish no encoder";
        harness.server().serveBytes(kFastPath, m_tiny);
        QTemporaryDir scratch;
        harness.server().serveBytes(QStringLiteral("/models/") + kFast + QStringLiteral("-encoder.mlmodelc.zip"),
                                    makeZip(scratch.path(), c.entries));
        QSet<QString> keysSeen;
        QObject::connect(&harness.state(), &TranscriptionState::downloadProgressChanged, &harness.state(), [&] {
            for (auto it = harness.state().downloadProgress().cbegin(); it != harness.state().downloadProgress().cend();
                 ++it) {
                keysSeen.insert(it.key());
            }
        });

        RecognitionTest::await(harness.state().downloadModel(
            ModelDownloadHarness::catalogueModel(kFast, ModelDownloadHarness::sha1(m_tiny))));

        const QString encoder = QDir(harness.modelsDirectory()).filePath(QString::fromLatin1(folder.chopped(1)));
        EXPECT_TRUE(keysSeen.contains(kFast + QStringLiteral("_coreml")));
        EXPECT_TRUE(harness.state().downloadProgress().isEmpty());
        EXPECT_FALSE(
            QFileInfo::exists(QDir(harness.modelsDirectory()).absoluteFilePath(QStringLiteral("../escaped.txt"))));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/quelvox-escaped.txt")));
        if (c.unpacked) {
            EXPECT_EQ(harness.lastNote(), QString());
            ASSERT_EQ(harness.listedNames(), QStringList{kFast});
            EXPECT_EQ(harness.state().availableModels().front().coreMLEncoderURL, encoder);
            EXPECT_EQ(harness.folderEntries(), (QStringList{QString::fromLatin1(folder.chopped(1)), kFastFile}))
                << "the archive is removed";
            EXPECT_EQ(ModelDownloadHarness::fileBytes(encoder + QStringLiteral("/weights/weight.bin")), "w");
        } else {
            EXPECT_EQ(harness.lastNote(), kFailedFast);
            EXPECT_EQ(harness.listedNames(), QStringList{}) << "the model file stays on disk, unlisted";
            EXPECT_TRUE(harness.folderEntries().contains(kFastFile));
            EXPECT_FALSE(QFileInfo(encoder + QStringLiteral("/outside")).isSymLink());
        }
    }

    ModelDownloadHarness switchedOff;
    switchedOff.server().serveBytes(kFastPath, m_tiny);
    QSet<QString> keys;
    QObject::connect(&switchedOff.state(), &TranscriptionState::downloadProgressChanged, &switchedOff.state(), [&] {
        for (const QString& key : switchedOff.state().downloadProgress().keys()) {
            keys.insert(key);
        }
    });
    RecognitionTest::await(switchedOff.state().downloadModel(
        ModelDownloadHarness::catalogueModel(kFast, ModelDownloadHarness::sha1(m_tiny))));
    EXPECT_EQ(keys, QSet<QString>{kFast + QStringLiteral("_main")}) << "off, no encoder key appears";
    EXPECT_EQ(switchedOff.server().requests().size(), 1);
}

// A process killed mid-transfer (power loss, kill -9) leaves only the partial file, which is never
// listed, and the next download continues it.
TEST_F(ModelDownloadTest, KilledProcessLeavesNothingListedAndTheNextRunContinues) {
    auto& server = m_harness.server();
    LoopbackHttpServer::FileOptions stalling;
    stalling.stallAfter = m_tiny.size() / 2;
    server.serveBytes(kLitePath, m_tiny, stalling);
    const QString target = QDir(m_harness.modelsDirectory()).filePath(kLiteFile);
    const QString partialPath = ModelDownloader::partialPath(target);

    QProcess child;
    child.start(QStringLiteral(QUELVOX_DOWNLOAD_CHILD), {m_harness.baseAddress() + kLiteFile, target});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(eventually([&] { return server.pausedCount() == 1 && QFileInfo(partialPath).size() > 0; }))
        << child.readAllStandardError().toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished());

    m_harness.relaunch();
    EXPECT_EQ(m_harness.listedNames(), QStringList{});
    EXPECT_TRUE(m_harness.folderEntries().contains(kLiteFile + QStringLiteral(".part")));

    server.release();
    LoopbackHttpServer::FileOptions whole;
    server.serveBytes(kLitePath, m_tiny, whole);
    RecognitionTest::await(m_harness.state().downloadModel(
        ModelDownloadHarness::catalogueModel(kLite, ModelDownloadHarness::sha1(m_tiny))));
    EXPECT_EQ(m_harness.listedNames(), QStringList{kLite});
    EXPECT_EQ(ModelDownloadHarness::fileBytes(target), m_tiny);
}

}  // namespace
