#include "core/TranscriptionStatus.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<TranscriptionStatus, const char*>, 3> kStoredTexts{{
    {TranscriptionStatus::pending, "pending"},
    {TranscriptionStatus::complete, "complete"},
    {TranscriptionStatus::failed, "failed"},
}};

}  // namespace

QString transcriptionStatusText(TranscriptionStatus status) {
    for (const auto& [candidate, text] : kStoredTexts) {
        if (candidate == status) {
            return QString::fromLatin1(text);
        }
    }
    return QStringLiteral("pending");
}

std::optional<TranscriptionStatus> transcriptionStatusFromText(const QString& text) {
    for (const auto& [status, stored] : kStoredTexts) {
        if (text == QLatin1String(stored)) {
            return status;
        }
    }
    return std::nullopt;
}
