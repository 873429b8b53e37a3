#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// One in-process notification: a name, and either an object or a user-information map as payload.
struct Notification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};
