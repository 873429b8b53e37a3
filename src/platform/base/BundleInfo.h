#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the build says about itself, the way an application bundle's information entries do: the short
// version shown to people ("0.1.0"), the build number (an integer that only grows; updates are compared
// by it) and the addresses the build was configured with. Everything reads it through main(), which
// tests may replace: a default-constructed BundleInfo is a bundle without any entries.
struct BundleInfo {
    std::optional<QString> shortVersion;
    std::optional<QString> buildNumber;
    QString updateFeedUrl;       // the registered default of the "UpdateFeedURL" setting; may be empty
    QByteArray updatePublicKey;  // base64 of the 32-byte Ed25519 key that signs updates; may be empty
    QString feedbackUrl;         // the registered default of "FeedbackEndpoint"; may be empty
    QString websiteUrl;          // "https://host" without a trailing slash; may be empty
    QString supportEmail;        // may be empty

    // The values this program was built with.
    static BundleInfo build();

    // The process's bundle: build() unless a test replaced it. Main thread only.
    static const BundleInfo& main();
    static void replaceMain(BundleInfo info);
    static void restoreMain();
};
