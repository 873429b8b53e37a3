#pragma once

#include <QCoroTask>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

class Clock;
class QNetworkAccessManager;
class UserDefaults;

// Sends one piece of feedback (an optional reply address and a message) to the feedback service as a
// JSON POST and answers yes or no. The address is the setting "FeedbackEndpoint" (its registered default
// is the build's QUELVOX_FEEDBACK_URL); anything but an https address whose path is "/submit" counts as
// none, and then nothing is sent. Redirects are not followed: a redirect would carry the user's address
// and message to another server. Neither of them is ever logged. Main thread only.
class FeedbackService {
public:
    static inline const QString kEndpointKey = QStringLiteral("FeedbackEndpoint");
    // The whole request, from sending to the answer's end.
    static constexpr double kTimeoutSeconds = 15.0;
    // The answer's body means nothing to us; this much of it is read before the rest is dropped.
    static constexpr qint64 kMaximumAnswerBytes = 64 * 1024;

    struct Environment {
        QNetworkAccessManager* network = nullptr;
        Clock* clock = nullptr;
        UserDefaults* defaults = nullptr;
        QSslConfiguration tls;  // the certificates trusted; a null one: the network's defaults

        // The process's own: a network manager kept for the life of the process, the real clock, the
        // user's settings.
        static Environment standard();
    };

    // Registers the build's address as the default of the setting.
    static void registerDefaults(UserDefaults& defaults);
    // The address feedback goes to, or an empty one when the setting holds no usable address.
    static QUrl endpoint(const UserDefaults& defaults);
    // Whether feedback can be sent at all: a build without an address offers no form anywhere, since every
    // send would fail.
    static bool isAvailable(const UserDefaults& defaults) { return !endpoint(defaults).isEmpty(); }

    // True once the service accepted the feedback (a status from 200 to 299); false for every failure,
    // each logged with its cause. The texts are sent as given: callers trim them.
    static QCoro::Task<bool> submit(QString email, QString message);
    static QCoro::Task<bool> submit(Environment environment, QString email, QString message);
};
