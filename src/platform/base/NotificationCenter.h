#pragma once

#include "platform/base/Notification.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>

// Named in-process notifications between parts of the program that hold no reference to each other.
// Observers always run on the main thread: a post from the main thread is delivered before post()
// returns, a post from another thread on the main thread's next turn.
class NotificationCenter : public QObject {
    Q_OBJECT

public:
    using ObserverId = std::uint64_t;
    using Handler = std::function<void(const Notification&)>;

    explicit NotificationCenter(QObject* parent = nullptr);

    // The process's center, created on first use on the main thread.
    static NotificationCenter& defaultCenter();

    // `context` owns the observation: it ends when the context is destroyed. A null context means
    // the caller removes the observer itself.
    ObserverId addObserver(const QString& name, QObject* context, Handler handler);
    void removeObserver(ObserverId id);
    void removeObservers(QObject* context);

    void post(const Notification& notification);
    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

private:
    struct Observer {
        QString name;
        QPointer<QObject> context;
        bool hasContext = false;
        Handler handler;
    };

    void deliver(const Notification& notification);

    std::map<ObserverId, Observer> m_observers;  // ordered by id: observers run in the order they were added
    QHash<QObject*, QMetaObject::Connection> m_contextWatches;
    ObserverId m_nextId = 1;
};
