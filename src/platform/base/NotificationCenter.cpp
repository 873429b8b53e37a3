#include "platform/base/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include <vector>

NotificationCenter::NotificationCenter(QObject* parent) : QObject(parent) {}

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* center = [] {
        auto* c = new NotificationCenter;
        if (auto* app = QCoreApplication::instance()) {
            c->moveToThread(app->thread());
        }
        return c;
    }();
    return *center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const QString& name, QObject* context, Handler handler) {
    const ObserverId id = m_nextId++;
    m_observers.emplace(id, Observer{name, context, context != nullptr, std::move(handler)});
    if (context && !m_contextWatches.contains(context)) {
        m_contextWatches.insert(
            context, connect(context, &QObject::destroyed, this, [this, context] { removeObservers(context); }));
    }
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    m_observers.erase(id);
}

void NotificationCenter::removeObservers(QObject* context) {
    std::erase_if(m_observers, [context](const auto& entry) {
        return entry.second.hasContext && entry.second.context.data() == context;
    });
    if (auto watch = m_contextWatches.take(context)) {
        disconnect(watch);
    }
    // A destroyed context's QPointer is already null; drop those entries too.
    std::erase_if(m_observers, [](const auto& entry) { return entry.second.hasContext && !entry.second.context; });
}

void NotificationCenter::post(const Notification& notification) {
    if (QThread::currentThread() == thread()) {
        deliver(notification);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
    post(Notification{name, object, userInfo});
}

void NotificationCenter::deliver(const Notification& notification) {
    // Observers may add or remove observers while they run; work from the ids present at the post.
    std::vector<ObserverId> ids;
    for (const auto& [id, observer] : m_observers) {
        if (observer.name == notification.name) {
            ids.push_back(id);
        }
    }
    for (const ObserverId id : ids) {
        const auto it = m_observers.find(id);
        if (it == m_observers.end() || (it->second.hasContext && !it->second.context)) {
            continue;
        }
        const Handler handler = it->second.handler;  // a copy: the observer may remove itself
        handler(notification);
    }
}
