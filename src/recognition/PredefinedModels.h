#pragma once

#include "recognition/TranscriptionModel.h"

#include <QList>

// The built-in catalogue and language table. Both are built once and kept for the life of the process.
namespace PredefinedModels {

// "apple-speech", "ggml-large-v3", "ggml-large-v3-turbo", "ggml-large-v3-turbo-q5_0", in this order.
const QList<TranscriptionModel>& predefinedModels();

// "auto" → "Auto-detect" and the 100 languages of the large-v3 models.
const LanguageMap& allLanguages();

// The catalogue model this machine should use: the best-ranked local model it has memory for. Ranked
// afresh on every call; only the machine's measurements are kept.
QString defaultModelName();
// The rule itself, for any machine and catalogue.
QString defaultModelName(double totalRAMGB, const QList<TranscriptionModel>& catalogue);

// The fallback when no local model fits the machine.
inline const QString kFallbackModelName = QStringLiteral("ggml-large-v3-turbo-q5_0");

// The language map a catalogue entry gets: the system engine's languages, or the whole table for a
// multilingual local model. A local model that is not multilingual gets English only.
LanguageMap getLanguageDictionary(bool isMultilingual, ModelProvider provider);

}  // namespace PredefinedModels
