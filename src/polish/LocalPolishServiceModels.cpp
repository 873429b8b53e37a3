// Judging chat models by id and size, and gathering their sizes from LM Studio's `lms` tool and Ollama.
#include "polish/LocalPolishService.h"

#include "cleanup/TextCharacters.h"
#include "platform/base/FirstResult.h"
#include "platform/base/Regex.h"
#include "polish/LmsModelEntry.h"
#include "polish/TagsResponse.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <cmath>

#include <unistd.h>

namespace {

// Kinds of model that cannot rewrite dictation, matched against whole parts of the id.
const QSet<QString>& unfitSegments() {
    // Built on the first call and kept after that; the entries are lower case because
    // isUnfitForPolish lowercases the id before looking its parts up.
    static const QSet<QString> segments = {
        QStringLiteral("vl"),    QStringLiteral("vision"), QStringLiteral("llava"), QStringLiteral("whisper"),
        QStringLiteral("tts"),   QStringLiteral("embed"),  QStringLiteral("bge"),   QStringLiteral("e5"),
        QStringLiteral("nomic"), QStringLiteral("rerank"), QStringLiteral("guard"), QStringLiteral("clip"),
        QStringLiteral("sdxl"),
    };
    return segments;
}

// Models below this many billions of parameters garble more than they tidy.
constexpr double kSmallestFitBillions = 0.5;
constexpr double kPreferredBillions = 3;
// A band rather than an equality test: 3 and 3.05 count as the preferred size, 3.2 does not.
constexpr double kPreferredTolerance = 0.1;

bool isAboutPreferredSize(const QString& modelId) {
    const auto billions = LocalPolishService::parameterCountBillions(modelId);
    return billions && std::abs(*billions - kPreferredBillions) < kPreferredTolerance;
}

// The limits for one range of memory, whose upper end is inclusive. Rows must stand in rising
// order with infinity last, because isLikelyTooLargeForPolish takes the first one that covers the
// machine.
struct MemoryClass {
    double upToGiB;
    qint64 knownSizeBytes;
    double parameterBillions;
};

// The larger the memory, the larger the model that still answers within a dictation's budget.
constexpr std::array<MemoryClass, 3> kMemoryClasses = {{
    {18, 8'000'000'000, 9},
    {40, 16'000'000'000, 16},
    {std::numeric_limits<double>::infinity(), 28'000'000'000, 24},
}};

}  // namespace

// Takes the first number followed by a b or m that ends a word, and gives it in billions. In
// "llama-3.2-3b" a dash follows the 3.2, so the result is 3; "270m" gives 0.27. The word boundary
// keeps "4bit" from reading as 4 billion.
std::optional<double> LocalPolishService::parameterCountBillions(const QString& modelId) {
    const QString lower = TextCharacters::lowercased(modelId);
    const auto pattern = Regex::cached(QStringLiteral("([0-9]+(?:\\.[0-9]+)?)\\s*([bm])\\b"));
    const auto match = pattern ? pattern->firstMatch(lower) : std::nullopt;
    if (!match) {
        return std::nullopt;
    }
    bool ok = false;
    const double count = match->captured(lower, 1).toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return match->captured(lower, 2) == QLatin1String("m") ? count / 1000.0 : count;
}

// Cuts the lowercased id at separators and looks each part up: "Qwen2-VL-7B" is unfit through its
// part "vl", while a longer word that merely contains those letters passes.
bool LocalPolishService::isUnfitForPolish(const QString& modelId) {
    QString current;
    const QString lower = TextCharacters::lowercased(modelId);
    const QSet<QString>& segments = unfitSegments();
    // Runs one step past the last character so that the end of the id closes the final part;
    // otherwise "model-embed" would pass.
    for (qsizetype at = 0; at <= lower.size(); ++at) {
        const bool cut = at == lower.size() || QStringView(u"-/_. \t").contains(lower.at(at));
        if (!cut) {
            current += lower.at(at);
            continue;
        }
        if (segments.contains(current)) {
            return true;
        }
        current.clear();
    }
    return false;
}

// Keeps the caller's order. An id that names no size is accepted, while "270m" gives 0.27, below
// 0.5, and is skipped.
std::optional<QString> LocalPolishService::firstFitModel(const QStringList& modelIds) {
    for (const QString& id : modelIds) {
        const auto billions = parameterCountBillions(id);
        if (!isUnfitForPolish(id) && (!billions || *billions >= kSmallestFitBillions)) {
            return id;
        }
    }
    return std::nullopt;
}

std::optional<QString> LocalPolishService::recommendedModel(const QStringList& modelIds) {
    // Llama 3.2 3B follows the cleanup instructions best; a Gemma of the same size comes next.
    const std::array<std::function<bool(const QString&)>, 2> preferred = {
        [](const QString& id) {
            return TextCharacters::lowercased(id).contains(QLatin1String("llama")) &&
                   id.contains(QLatin1String("3.2")) && isAboutPreferredSize(id);
        },
        [](const QString& id) {
            return TextCharacters::lowercased(id).contains(QLatin1String("gemma")) && isAboutPreferredSize(id);
        },
    };
    // The preferences form the outer loop, so a matching Llama at the end of the list still beats
    // a matching Gemma at its start.
    for (const auto& test : preferred) {
        for (const QString& id : modelIds) {
            if (test(id)) {
                return id;
            }
        }
    }
    return std::nullopt;
}

// Decimal units, not GiB: 2,020,000,000 bytes reads "2.02 GB" and 812,000,000 reads "812.00 MB".
QString LocalPolishService::diskSizeString(qint64 bytes) {
    const double value = static_cast<double>(bytes);
    if (bytes < 1'000'000'000) {
        return QString::asprintf("%.2f MB", value / 1e6);
    }
    return QString::asprintf("%.2f GB", value / 1e9);
}

std::optional<QString> LocalPolishService::sizeBadge(const QString& modelId, const ModelSizes& sizeBytes) {
    if (const auto size = sizeBytes.constFind(modelId); size != sizeBytes.constEnd()) {
        return diskSizeString(*size);
    }
    const auto billions = parameterCountBillions(modelId);
    if (!billions) {
        return std::nullopt;
    }
    if (*billions < 1) {
        // Rounded because a product such as 0.27 * 1000 may land just under the whole number, and
        // a plain cast would drop one.
        return QStringLiteral("%1M").arg(std::lround(*billions * 1000));
    }
    if (std::trunc(*billions) == *billions) {
        return QStringLiteral("%1B").arg(static_cast<qint64>(*billions));
    }
    return QString::asprintf("%.1fB", *billions);
}

// On a 16 GiB machine the first row applies: a known size of 8,000,000,000 bytes is too large, and
// without a known size "9b" is while "7b" is not. With neither a size nor a count the model is not
// flagged. A memory of 0, as machineMemoryBytes gives on failure, lands in the smallest row.
bool LocalPolishService::isLikelyTooLargeForPolish(const QString& modelId, const ModelSizes& sizeBytes,
                                                   quint64 physicalMemoryBytes) {
    const double memoryGiB = static_cast<double>(physicalMemoryBytes) / (1024.0 * 1024.0 * 1024.0);
    const MemoryClass* memoryClass = &kMemoryClasses.back();
    for (const MemoryClass& candidate : kMemoryClasses) {
        if (memoryGiB <= candidate.upToGiB) {
            memoryClass = &candidate;
            break;
        }
    }
    if (const auto size = sizeBytes.constFind(modelId); size != sizeBytes.constEnd()) {
        return *size >= memoryClass->knownSizeBytes;
    }
    const auto billions = parameterCountBillions(modelId);
    return billions && *billions >= memoryClass->parameterBillions;
}

// sysconf gives -1 on failure, so both values are tested while still signed, then widened before
// multiplying to get a 64-bit product.
quint64 LocalPolishService::machineMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    return static_cast<quint64>(pages) * static_cast<quint64>(pageSize);
}

// Only a hit is remembered. After a miss the paths are tested again on the next call, so a tool
// installed meanwhile is found.
std::optional<QString> LocalPolishService::resolveLMSPath() {
    if (m_cachedLMSPath) {
        return m_cachedLMSPath;
    }
    for (const QString& path : m_options.lmsCandidatePaths) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable()) {
            m_cachedLMSPath = path;
            return path;
        }
    }
    return std::nullopt;
}

// Too much output, a failed start, the process finishing and the time limit all report to one
// FirstResult, where the first counts. Each failure ends in an empty map, which the caller cannot
// tell from an empty model list.
QCoro::Task<LocalPolishService::ModelSizes> LocalPolishService::fetchLMStudioSizes() {
    const std::optional<QString> tool = resolveLMSPath();
    if (!tool) {
        co_return ModelSizes{};
    }

    // The tool's output when it exited cleanly within its time and size limits; none otherwise.
    using Output = std::optional<QByteArray>;
    auto first = FirstResult<Output>::make();
    auto* process = new QProcess(this);
    // Shared because the handlers can outlast the wait: a killed process reports finished only
    // later.
    auto output = std::make_shared<QByteArray>();
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardOutput, process, [process, output, first] {
        if (output->size() + process->bytesAvailable() > LoopbackHttpClient::kMaxBodyBytes) {
            // Settled before the kill, so the finished signal that follows cannot replace this
            // outcome.
            if (first->resume(std::nullopt)) {
                process->kill();
            }
            return;
        }
        output->append(process->readAllStandardOutput());
    });
    connect(process, &QProcess::errorOccurred, process, [process, first](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            // A process that never started never finishes either.
            first->resume(std::nullopt);
            process->deleteLater();
        }
    });
    connect(process, &QProcess::finished, process, [process, output, first](int exitCode, QProcess::ExitStatus status) {
        // Picks up output not yet read, which is why the cap is tested once more. The deletion
        // below covers killed processes too, since they also finish.
        output->append(process->readAllStandardOutput());
        const bool clean =
            status == QProcess::NormalExit && exitCode == 0 && output->size() <= LoopbackHttpClient::kMaxBodyBytes;
        first->resume(clean ? Output(*output) : std::nullopt);
        process->deleteLater();
    });
    ScheduledCall limit = m_clock.schedule(Clock::seconds(kLmsTimeLimitSeconds), process, [process, first] {
        if (first->resume(std::nullopt)) {
            process->kill();
        }
    });
    // Started only once the handlers are connected, so even an immediate failure reaches them.
    process->start(*tool, {QStringLiteral("ls"), QStringLiteral("--json")});

    const Output result = co_await FirstResult<Output>::wait(first);
    limit.cancel();

    ModelSizes sizes;
    const auto entries = result ? LmsModelEntry::decodeList(*result) : std::nullopt;
    if (!entries) {
        co_return sizes;
    }
    for (const LmsModelEntry& entry : *entries) {
        // For an entry left out here, sizeBadge falls back to the count in the id.
        if (entry.type == QStringLiteral("embedding") || !entry.sizeBytes) {
            continue;
        }
        sizes.insert(entry.modelKey, *entry.sizeBytes);
    }
    co_return sizes;
}

QCoro::Task<LocalPolishService::ModelSizes> LocalPolishService::fetchOllamaSizes() {
    LoopbackHttpClient::Request request;
    request.url = m_options.ollamaTagsUrl;
    request.timeLimitSeconds = kProbeTimeLimitSeconds;
    auto fetching = fetch(request, kProbeHardDeadlineSeconds);
    const LoopbackHttpClient::FetchResult result = co_await fetching;

    ModelSizes sizes;
    if (!result.ok() || result.value().status < 200 || result.value().status > 299) {
        co_return sizes;
    }
    const auto tags = TagsResponse::decode(result.value().body);
    if (!tags) {
        co_return sizes;
    }
    for (const TagsResponse::Model& model : tags->models) {
        if (model.size) {
            sizes.insert(model.name, *model.size);
        }
    }
    co_return sizes;
}

QCoro::Task<LocalPolishService::ModelSizes> LocalPolishService::refreshModelSizes() {
    // QCoro tasks begin running when called, so both lookups are under way before the first await
    // and the wait is about that of the slower one.
    auto lmStudio = fetchLMStudioSizes();
    auto ollama = fetchOllamaSizes();
    ModelSizes sizes = co_await lmStudio;
    const ModelSizes ollamaSizes = co_await ollama;
    // Ollama's entries go in last, so a name known to both keeps Ollama's size.
    for (auto it = ollamaSizes.constBegin(); it != ollamaSizes.constEnd(); ++it) {
        sizes.insert(it.key(), it.value());
    }
    co_return sizes;
}
