/*
 * Walks a whisper.cpp model file from front to back and answers with a phrase for the first defect
 * it meets, or with nothing once the walk lands exactly on the end of the file. The position
 * inside the QFile is the only state, shared through Reader, so the sections must be taken in file
 * order. Counts read from one section decide how far the next step skips, and each is
 * range-checked before use. Header values and tensor contents are passed over, not judged.
 */
#include "recognition/WhisperModelFile.h"

#include "platform/base/RegularFile.h"

#include <QFile>

#include <ggml.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>

namespace {

// Far beyond any published model; a larger value means the header is garbage, not a bigger model.
constexpr std::int64_t kMaxFilterValues = 16 * 1024 * 1024;
constexpr std::int32_t kMaxVocabulary = 1'000'000;
constexpr std::uint32_t kMaxTokenBytes = 64 * 1024;
constexpr std::int32_t kMaxTensorNameBytes = 1024;
constexpr int kHeaderFields = 11;  // n_vocab … ftype

class Reader {
public:
    explicit Reader(QFile& file) : m_file(file) {}

    // Copies raw bytes in the machine's own byte order, so T must be a plain fixed-size number. A
    // short read counts as failure.
    template <typename T>
    bool read(T& value) {
        return m_file.read(reinterpret_cast<char*>(&value), sizeof(T)) == static_cast<qint64>(sizeof(T));
    }

    // The comparison with the file size is what detects a cut-off, since a seek past the end need
    // not fail. Landing exactly on the end is allowed.
    bool skip(qint64 bytes) {
        const qint64 target = m_file.pos() + bytes;
        return bytes >= 0 && target <= m_file.size() && m_file.seek(target);
    }

    bool atEnd() const { return m_file.pos() == m_file.size(); }

private:
    QFile& m_file;
};

}  // namespace

std::optional<QString> WhisperModelFile::problem(const QString& path) {
    // A pipe or a device by a model's name would block the loader or feed it for ever.
    const RegularFile plain = RegularFile::open(path, O_RDONLY, RegularFile::Links::followed);
    if (!plain.isOpen()) {
        if (!plain.isSomethingElse()) {
            return QStringLiteral("cannot be opened: ") +
                   QString::fromLocal8Bit(std::strerror(plain.error() != 0 ? plain.error() : ENOENT));
        }
        return QStringLiteral("is ") + RegularFile::describe(plain.problem());
    }
    QFile file;
    // QFile leaves the descriptor open, so `plain` must outlive `file`; the order of declaration
    // ensures that.
    if (!file.open(plain.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return QStringLiteral("cannot be opened: ") + file.errorString();
    }
    Reader reader(file);

    std::uint32_t magic = 0;
    if (!reader.read(magic) || magic != GGML_FILE_MAGIC) {
        return QStringLiteral("is not a Whisper model file");
    }
    // Used only for its size: 11 fields of 4 bytes, so 44 bytes are skipped.
    std::int32_t header[kHeaderFields];
    if (!reader.skip(sizeof(header))) {
        return QStringLiteral("ends inside its header");
    }

    std::int32_t melCount = 0;
    std::int32_t fftCount = 0;
    if (!reader.read(melCount) || !reader.read(fftCount)) {
        return QStringLiteral("ends before its mel filters");
    }
    // Widened before multiplying, so two 32-bit counts cannot overflow: 80 × 201 gives 16080
    // values, or 64320 bytes. The signs are tested separately because two negative counts have a
    // positive product.
    const std::int64_t filterValues = static_cast<std::int64_t>(melCount) * fftCount;
    if (melCount < 0 || fftCount < 0 || filterValues > kMaxFilterValues) {
        return QStringLiteral("has a damaged mel filter header");
    }
    if (!reader.skip(filterValues * static_cast<qint64>(sizeof(float)))) {
        return QStringLiteral("ends inside its mel filters");
    }

    std::int32_t vocabulary = 0;
    if (!reader.read(vocabulary) || vocabulary < 0 || vocabulary > kMaxVocabulary) {
        return QStringLiteral("ends before its vocabulary");
    }
    for (std::int32_t i = 0; i < vocabulary; ++i) {
        std::uint32_t length = 0;
        if (!reader.read(length) || length > kMaxTokenBytes || !reader.skip(length)) {
            return QStringLiteral("ends inside its vocabulary");
        }
    }

    // Tensors follow until the end of the file; the test models have none.
    while (!reader.atEnd()) {
        std::int32_t dimensions = 0;
        std::int32_t nameLength = 0;
        std::int32_t type = 0;
        if (!reader.read(dimensions) || !reader.read(nameLength) || !reader.read(type)) {
            return QStringLiteral("ends inside a tensor header");
        }
        if (dimensions < 1 || dimensions > 4 || nameLength < 1 || nameLength > kMaxTensorNameBytes || type < 0 ||
            type >= GGML_TYPE_COUNT) {
            return QStringLiteral("has a damaged tensor header");
        }
        const auto tensorType = static_cast<ggml_type>(type);
        const std::int64_t blockSize = ggml_blck_size(tensorType);
        const auto typeSize = static_cast<std::int64_t>(ggml_type_size(tensorType));
        // A number below GGML_TYPE_COUNT may still have no size, and a zero block size would be a
        // division by zero further down.
        if (blockSize <= 0 || typeSize <= 0) {
            return QStringLiteral("has a tensor of an unknown type");
        }
        std::int64_t elements = 1;
        for (std::int32_t d = 0; d < dimensions; ++d) {
            std::int32_t extent = 0;
            if (!reader.read(extent)) {
                return QStringLiteral("ends inside a tensor header");
            }
            // Dividing the limit instead of multiplying keeps the test itself from overflowing:
            // with 2^30 elements so far, an extent of 2048 is refused because 2^40 / 2048 is only
            // 2^29.
            if (extent <= 0 || elements > (std::int64_t{1} << 40) / extent) {
                return QStringLiteral("has a damaged tensor shape");
            }
            elements *= extent;
        }
        // The name lies between the extents and the data. Quantised types store whole blocks: 1024
        // elements in blocks of 32 at 18 bytes each take 576 bytes.
        if (!reader.skip(nameLength) || !reader.skip(elements / blockSize * typeSize)) {
            return QStringLiteral("ends inside a tensor: the file is incomplete");
        }
    }
    return std::nullopt;
}
