#pragma once

#include "support/ProcessWaits.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <vector>

// Reading recording files back in tests, by hand and through sox, an independent WAV reader.
namespace AudioTestFiles {

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

// Little-endian 16-bit samples from raw bytes.
inline std::vector<std::int16_t> samplesOf(const QByteArray& bytes) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto lo = static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(2 * i)]);
        const auto hi = static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(2 * i + 1)]);
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    return samples;
}

// The samples after a plain 44-byte header.
inline std::vector<std::int16_t> samplesAfterHeader(const QString& path) {
    return samplesOf(readAll(path).mid(44));
}

inline std::uint32_t le32At(const QByteArray& bytes, qsizetype offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    }
    return value;
}

struct SoxResult {
    int exitCode = -1;
    QByteArray out;
};

inline SoxResult runSox(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!expectFinished(process, 30000)) {
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
}

// What sox decodes from the file, as signed 16-bit samples.
inline std::vector<std::int16_t> soxSamples(const QString& path) {
    const SoxResult result =
        runSox(QStringLiteral("sox"), {path, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"),
                                       QStringLiteral("signed-integer"), QStringLiteral("-b"), QStringLiteral("16"),
                                       QStringLiteral("-L"), QStringLiteral("-")});
    return result.exitCode == 0 ? samplesOf(result.out) : std::vector<std::int16_t>{};
}

// One `soxi` field (-r, -c, -b, -s, -e ...), trimmed; empty when soxi rejects the file.
inline QString soxInfo(const QString& path, const char* flag) {
    const SoxResult result = runSox(QStringLiteral("soxi"), {QString::fromLatin1(flag), path});
    return result.exitCode == 0 ? QString::fromUtf8(result.out).trimmed() : QString();
}

}  // namespace AudioTestFiles
