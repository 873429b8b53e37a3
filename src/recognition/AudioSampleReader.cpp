/*
 * Turns a recording into mono floats in two stages. The whole file is read into memory and offered
 * to the WAV decoder, which walks the RIFF chunks, takes the layout from "fmt " and converts the
 * samples of the first "data" chunk. What it accepts is then resampled to 16 kHz; what it
 * declines, a WAV in an unsupported encoding included, is handed to the FFmpeg decoder by path.
 * Nothing is shared between calls.
 */
#include "recognition/AudioSampleReader.h"

#include "platform/audio/AudioFiles.h"
#include "recognition/AudioResampler.h"

#include <QFile>

#include <cstdint>
#include <cstring>

namespace {

// Format tags of the "fmt " chunk. The extensible one only says that the real tag stands further
// on in the same chunk.
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

template <typename T>
T readLittleEndian(const char* data) {
    // Copied rather than read through a cast pointer: a sample or header field may lie at an
    // address that is not aligned for T.
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;  // x86 and ARM Linux are little-endian, as RIFF is
}

// One sample of the given width and format as a float in -1…1.
float sampleAt(const char* data, int bytesPerSample, bool isFloat) {
    if (isFloat) {
        return bytesPerSample == 8 ? static_cast<float>(readLittleEndian<double>(data)) : readLittleEndian<float>(data);
    }
    switch (bytesPerSample) {
    case 1:  // 8-bit WAV is unsigned
        // Silence is 128 here: 0 becomes -1, 128 becomes 0 and 255 becomes about 0.992.
        return (static_cast<float>(static_cast<std::uint8_t>(data[0])) - 128.0f) / 128.0f;
    case 2:
        return static_cast<float>(readLittleEndian<std::int16_t>(data)) / 32768.0f;
    case 3: {
        // The three bytes fill the top of a 32-bit word so that their sign bit becomes the word's;
        // shifting back by 8 then extends the sign. FF FF FF becomes 0xFFFFFF00 and then -1, not
        // 16777215.
        const std::int32_t value =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[0])) << 8 |
                                      static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[1])) << 16 |
                                      static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[2])) << 24) >>
            8;
        return static_cast<float>(value) / 8388608.0f;
    }
    // Only the 4-byte width gets here, since decodeWav refuses integer widths outside 1 to 4
    // bytes.
    default:
        return static_cast<float>(static_cast<double>(readLittleEndian<std::int32_t>(data)) / 2147483648.0);
    }
}

}  // namespace

std::optional<AudioSampleReader::WavAudio> AudioSampleReader::decodeWav(const QByteArray& bytes) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::uint16_t format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    bool haveFormat = false;
    const char* data = bytes.constData();
    qsizetype offset = 12;
    // At the top of each round the offset stands on a chunk header, and the condition keeps its 8
    // bytes (id and size) inside the buffer.
    while (offset + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(offset, 4);
        const std::uint32_t declared = readLittleEndian<std::uint32_t>(data + offset + 4);
        offset += 8;
        const qsizetype available = bytes.size() - offset;
        // The declared size and the bytes really present must both cover the 16 bytes read below;
        // a shorter chunk is passed over like an unknown one.
        if (id == "fmt " && declared >= 16 && available >= 16) {
            format = readLittleEndian<std::uint16_t>(data + offset);
            channels = readLittleEndian<std::uint16_t>(data + offset + 2);
            sampleRate = static_cast<int>(readLittleEndian<std::uint32_t>(data + offset + 4));
            bitsPerSample = readLittleEndian<std::uint16_t>(data + offset + 14);
            if (format == kFormatExtensible && declared >= 40 && available >= 40) {
                format = readLittleEndian<std::uint16_t>(data + offset + 24);  // first bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (id == "data") {
            // The samples cannot be interpreted before "fmt " has been seen, so a "data" chunk
            // ahead of it ends the decoding. The channel count must be positive because it enters
            // a divisor below.
            if (!haveFormat || channels <= 0 || sampleRate <= 0) {
                return std::nullopt;
            }
            const bool isFloat = format == kFormatFloat;
            const int bytesPerSample = bitsPerSample / 8;
            const bool supported =
                (format == kFormatPcm && bitsPerSample % 8 == 0 && bytesPerSample >= 1 && bytesPerSample <= 4) ||
                (isFloat && (bytesPerSample == 4 || bytesPerSample == 8));
            if (!supported) {
                return std::nullopt;
            }
            // A writer that died before finishing the header leaves 0 or a too-large size: read what is there.
            const qsizetype size = declared == 0 ? available : std::min<qsizetype>(declared, available);
            const qsizetype frameBytes = static_cast<qsizetype>(bytesPerSample) * channels;
            // Whole frames only: 1003 bytes of 16-bit stereo, at 4 bytes a frame, give 250 frames,
            // and the last 3 bytes are dropped.
            const qsizetype frames = size / frameBytes;
            WavAudio audio{sampleRate, channels, std::vector<float>(static_cast<std::size_t>(frames))};
            const float scale = 1.0f / static_cast<float>(channels);
            for (qsizetype frame = 0; frame < frames; ++frame) {
                const char* frameData = data + offset + frame * frameBytes;
                if (channels == 1) {
                    audio.mono[static_cast<std::size_t>(frame)] = sampleAt(frameData, bytesPerSample, isFloat);
                    continue;
                }
                float sum = 0.0f;
                for (int channel = 0; channel < channels; ++channel) {
                    sum += sampleAt(frameData + channel * bytesPerSample, bytesPerSample, isFloat);
                }
                audio.mono[static_cast<std::size_t>(frame)] = sum * scale;
            }
            return audio;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a declared size of 5
        // moves the offset by 6. Without this every later header would be read one byte off.
        offset += static_cast<qsizetype>(declared) + (declared & 1u);
    }
    return std::nullopt;
}

Result<std::vector<float>, AudioSampleReader::Failure> AudioSampleReader::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The flag set here is what makes LocalTranscriptionService wait and read once more; a
        // decoding failure leaves it false.
        return Failure{true, file.errorString()};
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (std::optional<WavAudio> wav = decodeWav(bytes)) {
        // The recogniser assumes 16 kHz: a file at another rate fed to it as is would play at the wrong speed.
        return AudioResampler::resample(wav->mono, wav->sampleRate, kSampleRate);
    }
    Result<std::vector<float>, AudioFileError> decoded = AudioFiles::decodeToMono16k(path);
    if (!decoded) {
        return Failure{decoded.error().kind == AudioFileError::Kind::cannotOpen, decoded.error().description()};
    }
    return std::move(decoded.value());
}
