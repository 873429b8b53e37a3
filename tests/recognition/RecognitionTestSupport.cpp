/*
 * Supplies recognition tests with audio files, external tool runs, captured log lines and a model
 * controller over a temporary folder. WAV data is encoded byte by byte in memory and then written
 * out, while model files are placed on disk and followed by a reload so the controller notices
 * them. Log capture keeps its lines and prefix in file-level variables behind a mutex, and the
 * model library changes an environment variable, so both affect the whole process while they live.
 */
#include "RecognitionTestSupport.h"

#include "platform/store/ModelSchema.h"
#include "support/MemoryStore.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace RecognitionTest {

namespace {

// Least significant byte first: 44100 is 0xAC44, so size 2 appends 44 AC. The size must not exceed
// 4, since shifting a 32-bit value by 32 or more is undefined.
void appendLittleEndian(QByteArray& bytes, quint32 value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

}  // namespace

QByteArray wavBytes(std::span<const float> interleaved, int sampleRate, int channels) {
    const auto dataSize = static_cast<quint32>(interleaved.size() * 2);
    QByteArray bytes("RIFF");
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. One
    // second of 16 kHz mono is 32000 data bytes and gives 32036.
    appendLittleEndian(bytes, 36 + dataSize, 4);
    bytes.append("WAVEfmt ");
    appendLittleEndian(bytes, 16, 4);
    appendLittleEndian(bytes, 1, 2);
    appendLittleEndian(bytes, static_cast<quint32>(channels), 2);
    appendLittleEndian(bytes, static_cast<quint32>(sampleRate), 4);
    // Bytes per second, then bytes per frame across the channels: 44100 Hz stereo gives 176400 and
    // 4.
    appendLittleEndian(bytes, static_cast<quint32>(sampleRate * channels * 2), 4);
    appendLittleEndian(bytes, static_cast<quint32>(channels * 2), 2);
    appendLittleEndian(bytes, 16, 2);
    bytes.append("data");
    appendLittleEndian(bytes, dataSize, 4);
    for (float sample : interleaved) {
        // Clamping comes first because a louder sample would not fit 16 bits and would wrap to the
        // wrong sign. Scaling is symmetric: -1 becomes -32767, and 0.5 becomes 16384.
        const auto value = static_cast<qint16>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        appendLittleEndian(bytes, static_cast<quint16>(value), 2);
    }
    return bytes;
}

void writeWav(const QString& path, std::span<const float> interleaved, int sampleRate, int channels) {
    QFile file(path);
    // A fatal assertion leaves only this function, so the calling test carries on after a failed
    // open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(wavBytes(interleaved, sampleRate, channels));
}

bool runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not start. After a timeout, destroying the QProcess kills
    // the tool.
    if (!process.waitForFinished(60000)) {
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

namespace {
// Qt takes a plain function pointer as handler, so the capture's state has to live outside the
// object.
QMutex g_logMutex;
QStringList g_logLines;
QString g_logPrefix;
QtMessageHandler g_previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        // The inner scope releases the lock before the message is passed on, so the previous
        // handler never runs while holding it.
        QMutexLocker lock(&g_logMutex);
        if (context.category && QString::fromLatin1(context.category).startsWith(g_logPrefix)) {
            g_logLines.append(QString::fromLatin1(context.category) + QStringLiteral(": ") + message);
        }
    }
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
    }
}
}  // namespace

LogCapture::LogCapture(QString categoryPrefix) : m_prefix(std::move(categoryPrefix)) {
    {
        // Lines and prefix are set before the handler goes live, so leftovers from an earlier
        // capture cannot be counted.
        QMutexLocker lock(&g_logMutex);
        g_logLines.clear();
        g_logPrefix = m_prefix;
    }
    m_previous = qInstallMessageHandler(captureMessage);
    g_previousHandler = m_previous;
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(m_previous);
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&g_logMutex);
    return g_logLines;
}

// Counts matching lines, not occurrences, and the category text in front of each message can match
// too.
int LogCapture::count(const QString& fragment) const {
    int found = 0;
    for (const QString& line : lines()) {
        found += line.contains(fragment) ? 1 : 0;
    }
    return found;
}

ModelLibrary::ModelLibrary() : m_previousDataHome(qgetenv("XDG_DATA_HOME")) {
    // Must precede the controller, which finds and lists its models folder on construction.
    qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
    m_store = openMemoryStore();
    m_context = std::make_unique<ModelContext>(*m_store);
    m_state = std::make_unique<TranscriptionState>(*m_context);
}

void ModelLibrary::relaunch() {
    // The old controller goes first; assigning alone would build the new one while the old still
    // used the same context.
    m_state.reset();
    m_state = std::make_unique<TranscriptionState>(*m_context);
}

ModelLibrary::~ModelLibrary() {
    // Reverse order of construction, as each object was built on the next one released.
    m_state.reset();
    m_context.reset();
    m_store.reset();
    qputenv("XDG_DATA_HOME", m_previousDataHome);
}

void ModelLibrary::addModelFile(const QString& name, const QString& source) {
    const QString target = QDir(modelsDirectory()).filePath(name + QStringLiteral(".bin"));
    // QFile::copy refuses to overwrite an existing file.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(source, target)) << target.toStdString();
    m_state->loadAvailableModels();
}

void ModelLibrary::addModelBytes(const QString& name, const QByteArray& bytes) {
    QFile file(QDir(modelsDirectory()).filePath(name + QStringLiteral(".bin")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes to disk before the folder is listed.
    file.close();
    m_state->loadAvailableModels();
}

TranscriptionModel ModelLibrary::localModel(const QString& name) {
    return ImportedLocalModel::forFile(name);
}

}  // namespace RecognitionTest
