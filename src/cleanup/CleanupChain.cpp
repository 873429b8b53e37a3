#include "cleanup/CleanupChain.h"

#include "cleanup/AITextCleanupService.h"
#include "cleanup/SpokenNumberNormalizer.h"
#include "cleanup/TextCharacters.h"
#include "cleanup/TranscriptionOutputFilter.h"
#include "cleanup/WordReplacementService.h"

std::optional<QString> CleanupChain::run(const QString& raw, const Options& options) {
    const std::optional<QString> application = options.isRetry ? std::nullopt : options.appBundleID;

    QString text = TranscriptionOutputFilter::filter(raw, application);
    if (!text.isEmpty())
        text = SpokenNumberNormalizer::normalize(text);

    if (options.isCancelled && options.isCancelled())
        return std::nullopt;

    text = TextCharacters::trimmedWhiteSpace(text);
    if (options.formattingEnabled && options.paragraphFormatter)
        text = options.paragraphFormatter(text);
    text = TranscriptionOutputFilter::formatNumberedList(text);
    if (options.dictionary) {
        WordReplacementService& service =
            options.replacements ? *options.replacements : WordReplacementService::shared();
        text = service.applyReplacements(text, *options.dictionary);
    }
    if (!options.isRetry)
        text = AITextCleanupService::shared().cleanedText(text);
    return text;
}
