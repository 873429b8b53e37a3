#include "platform/base/BundleInfo.h"

namespace {

std::optional<QString> entry(const char* value) {
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<BundleInfo>& replacement() {
    static std::optional<BundleInfo> info;
    return info;
}

}  // namespace

BundleInfo BundleInfo::build() {
    BundleInfo info;
    info.shortVersion = entry(QUELVOX_VERSION);
    info.buildNumber = entry(QUELVOX_BUILD_NUMBER);
    info.updateFeedUrl = QStringLiteral(QUELVOX_UPDATE_FEED_URL);
    info.updatePublicKey = QByteArrayLiteral(QUELVOX_UPDATE_PUBLIC_KEY);
    info.feedbackUrl = QStringLiteral(QUELVOX_FEEDBACK_URL);
    info.websiteUrl = QStringLiteral(QUELVOX_WEBSITE_URL);
    info.supportEmail = QStringLiteral(QUELVOX_SUPPORT_EMAIL);
    return info;
}

const BundleInfo& BundleInfo::main() {
    static const BundleInfo built = build();
    const std::optional<BundleInfo>& replaced = replacement();
    return replaced ? *replaced : built;
}

void BundleInfo::replaceMain(BundleInfo info) {
    replacement() = std::move(info);
}

void BundleInfo::restoreMain() {
    replacement().reset();
}
