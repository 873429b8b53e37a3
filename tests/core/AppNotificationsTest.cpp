/*
 * Checks that what the make functions put into a Notification comes back out through the matching
 * readers, which return an optional. A notification consists of a name, an object and a map of
 * user info, and the tests either let a maker fill these or write them by hand. The handwritten
 * ones cover missing payloads, payloads in the wrong slot and payloads of another type, which have
 * to read as nullopt and not as a default value. The last test sends a notification through a
 * NotificationCenter to an observer.
 */
#include "core/AppNotifications.h"
#include "platform/base/NotificationCenter.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace an = AppNotifications;

TEST(AppNotifications, NamesEqualTheirRawValues) {
    // Entries pair up by index and the loop takes its bound from this array, so a name added here
    // needs its text at the same position in raw.
    const QString names[] = {
        an::toggleMiniRecorder,    an::dismissMiniRecorder,          an::didChangeModel,
        an::transcriptionCreated,  an::transcriptionCompleted,       an::audioDeviceSwitchRequired,
        an::navigateToDestination, an::showDictionarySheet,          an::resetFloatingRecorderPosition,
        an::downloadDefaultModel,  an::selectTranscriptionInHistory, an::showFeedbackPopover};
    const char* raw[] = {"toggleMiniRecorder",    "dismissMiniRecorder",          "didChangeModel",
                         "transcriptionCreated",  "transcriptionCompleted",       "audioDeviceSwitchRequired",
                         "navigateToDestination", "showDictionarySheet",          "resetFloatingRecorderPosition",
                         "downloadDefaultModel",  "selectTranscriptionInHistory", "showFeedbackPopover"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(names[i], QString::fromLatin1(raw[i]));
    }
}

TEST(AppNotifications, DestinationComesFromUserInfoFirstThenATextObject) {
    struct Case {
        Notification notification;
        std::optional<QString> expected;
    };
    // In the third case the info says "history" and the object says "models", and the info wins.
    // QVariant could turn 42 and 7 into text, so nullopt for them shows that the stored type is
    // checked, not merely whether a conversion exists.
    const Case cases[] = {
        {an::makeNavigateToDestination(QStringLiteral("AI Models")), QStringLiteral("AI Models")},
        {an::makeNavigateToDestinationObject(QStringLiteral("history")), QStringLiteral("history")},
        {{an::navigateToDestination, QStringLiteral("models"), {{an::destinationKey, QStringLiteral("history")}}},
         QStringLiteral("history")},
        {{an::navigateToDestination, 42, {}}, std::nullopt},
        {{an::navigateToDestination, {}, {{an::destinationKey, 7}}}, std::nullopt},
        {{an::navigateToDestination, {}, {}}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(an::destination(c.notification), c.expected);
    }
}

TEST(AppNotifications, PayloadsOfTheWrongKindReadAsNothing) {
    EXPECT_EQ(an::dictionarySheetText(an::makeShowDictionarySheet(QStringLiteral("Kubernetes"))),
              QStringLiteral("Kubernetes"));
    EXPECT_FALSE(an::dictionarySheetText({an::showDictionarySheet, QVariant::fromValue(QUuid::createUuid()), {}}));
    EXPECT_FALSE(an::dictionarySheetText({an::showDictionarySheet, {}, {}}));

    EXPECT_EQ(an::changedModelName(an::makeDidChangeModel(QStringLiteral("ggml-large-v3"))),
              QStringLiteral("ggml-large-v3"));
    // The model name is read from the user info, so text in the object slot does not count.
    EXPECT_FALSE(an::changedModelName({an::didChangeModel, QStringLiteral("object, not info"), {}}));

    // 4294967295 is the largest quint32 and does not fit a signed 32-bit int, so it must come
    // through without turning into -1.
    EXPECT_EQ(an::requiredDeviceId(an::makeAudioDeviceSwitchRequired(4294967295u)), 4294967295u);
    // A signed 12 is accepted because it is not negative. -1 must be refused, since a plain cast
    // would make it 4294967295, a valid id above. The text "12" is refused although it would
    // parse.
    EXPECT_EQ(an::requiredDeviceId({an::audioDeviceSwitchRequired, {}, {{an::newDeviceIDKey, 12}}}), 12u);
    EXPECT_FALSE(an::requiredDeviceId({an::audioDeviceSwitchRequired, {}, {{an::newDeviceIDKey, -1}}}));
    EXPECT_FALSE(
        an::requiredDeviceId({an::audioDeviceSwitchRequired, {}, {{an::newDeviceIDKey, QStringLiteral("12")}}}));

    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(an::transcriptionIdToSelect(an::makeSelectTranscriptionInHistory(id)), id);
    // The object has to hold a QUuid itself; the same id in text form is not parsed.
    EXPECT_FALSE(an::transcriptionIdToSelect({an::selectTranscriptionInHistory, id.toString(), {}}));
}

TEST(AppNotifications, PostedThroughTheCenterWithPayloadIntact) {
    NotificationCenter center;
    QObject context;
    std::optional<quint32> received;
    center.addObserver(an::audioDeviceSwitchRequired, &context,
                       [&](const Notification& n) { received = an::requiredDeviceId(n); });
    // No event loop runs before the check, so the observer has to be called before post returns.
    center.post(an::makeAudioDeviceSwitchRequired(73));
    EXPECT_EQ(received, 73u);
}
