#include "cleanup/AITextCleanupService.h"

#include "platform/base/Logging.h"

QUELVOX_LOGGING_CATEGORY(lcAITextCleanup, "AITextCleanup")

AITextCleanupService& AITextCleanupService::shared() {
    static AITextCleanupService instance;
    return instance;
}

QCoro::Task<QString> AITextCleanupService::cleanup(QString text) const {
    co_return cleanedText(text);
}

QString AITextCleanupService::cleanedText(const QString& text) const {
    qCDebug(lcAITextCleanup) << "No cleanup model; passing through" << privateText(text);
    return text;
}
