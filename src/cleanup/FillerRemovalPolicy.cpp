#include "cleanup/FillerRemovalPolicy.h"

#include "platform/base/UserDefaults.h"

namespace {

const QString kRemoveFillerWordsKey = QStringLiteral("RemoveFillerWords");
// The application registers the same default at start; this covers readers that run before it.
constexpr bool kRemoveFillerWordsDefault = true;

FillerRemovalPolicy::Resolver& installedResolver() {
    static FillerRemovalPolicy::Resolver resolver;
    return resolver;
}

}  // namespace

bool FillerRemovalPolicy::removesFillers(const std::optional<QString>& appBundleID) {
    const Resolver& resolver = installedResolver();
    if (resolver)
        return resolver(appBundleID);
    return globalSetting();
}

void FillerRemovalPolicy::setResolver(Resolver resolver) {
    installedResolver() = std::move(resolver);
}

bool FillerRemovalPolicy::globalSetting() {
    return UserDefaults::standard().boolValue(kRemoveFillerWordsKey, kRemoveFillerWordsDefault);
}
