#include "ui/settings/AppProfileList.h"

#include "insertion/AppProfileManager.h"
#include "ui/common/Divider.h"
#include "ui/settings/AppProfileRow.h"

#include <QHash>
#include <QVBoxLayout>

AppProfileList::AppProfileList(AppProfileManager& manager, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(&manager, &AppProfileManager::knownAppsChanged, this, &AppProfileList::rebuild);
    connect(&manager, &AppProfileManager::profilesChanged, this, &AppProfileList::rebuild);
    rebuild();
}

void AppProfileList::rebuild() {
    QHash<QString, AppProfileRow*> existing;
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (auto* row = qobject_cast<AppProfileRow*>(item->widget())) {
            existing.insert(row->app().bundleID, row);
        } else if (item->widget() != nullptr) {
            item->widget()->deleteLater();  // a divider
        }
        delete item;
    }
    bool first = true;
    for (const DetectedApp& app : m_manager.knownApps()) {
        if (!first) {
            m_layout->addWidget(new Divider(Qt::Horizontal, this));
        }
        first = false;
        AppProfileRow* row = existing.take(app.bundleID);
        if (row != nullptr) {
            row->setApp(app);
            row->setProfile(m_manager.profile(app.bundleID));
        } else {
            row = new AppProfileRow(app, m_manager.profile(app.bundleID), m_manager, this);
        }
        m_layout->addWidget(row);
    }
    for (AppProfileRow* gone : std::as_const(existing)) {
        gone->deleteLater();
    }
}

int AppProfileList::rowCount() const {
    int count = 0;
    for (int i = 0; i < m_layout->count(); ++i) {
        count += qobject_cast<AppProfileRow*>(m_layout->itemAt(i)->widget()) != nullptr ? 1 : 0;
    }
    return count;
}

AppProfileRow* AppProfileList::row(int index) const {
    int seen = 0;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (auto* row = qobject_cast<AppProfileRow*>(m_layout->itemAt(i)->widget())) {
            if (seen++ == index) {
                return row;
            }
        }
    }
    return nullptr;
}

AppProfileRow* AppProfileList::row(const QString& bundleID) const {
    for (int i = 0; i < m_layout->count(); ++i) {
        auto* row = qobject_cast<AppProfileRow*>(m_layout->itemAt(i)->widget());
        if (row != nullptr && row->app().bundleID == bundleID) {
            return row;
        }
    }
    return nullptr;
}
