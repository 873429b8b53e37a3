#include "cleanup/FillerRemovalPolicy.h"

#include "core/SettingsKeys.h"
#include "platform/base/UserDefaults.h"

namespace {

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
    return UserDefaults::standard().boolValue(SettingsKeys::removeFillerWords,
                                              SettingsKeys::boolDefault(SettingsKeys::removeFillerWords));
}
