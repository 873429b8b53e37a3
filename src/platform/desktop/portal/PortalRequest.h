#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// One call to an xdg-desktop-portal interface that answers later, through a Request object's Response
// signal: the signal is subscribed to before the call goes out (the portal may answer at once), and a
// portal that goes away ends the wait with an error instead of leaving it pending for ever.
class PortalRequest : public QObject {
    Q_OBJECT

public:
    static inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

    struct Response {
        enum class Status { success, cancelled, failed };
        Status status = Status::failed;
        QVariantMap results;
        QString error;  // why it failed, for the log

        bool ok() const { return status == Status::success; }
    };

    // A token for the handle of a request or a session: unique in this process, valid in an object path.
    static QString newToken(const char* prefix);
    // The object path the portal gives a request or session ("request", "session") of `token`.
    static QString handlePath(const QDBusConnection& bus, const QString& kind, const QString& token);

    // Sends `call`, whose options carry "handle_token" = `token`, and waits for its Response.
    static QCoro::Task<Response> send(QDBusConnection bus, QDBusMessage call, QString token);

Q_SIGNALS:
    void finished();

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results);

public:
    ~PortalRequest() override;

private:
    PortalRequest(QDBusConnection bus, QString path);
    void subscribe(const QString& path);
    void finish(Response response);

    QDBusConnection m_bus;
    QString m_path;
    std::optional<Response> m_response;
};
