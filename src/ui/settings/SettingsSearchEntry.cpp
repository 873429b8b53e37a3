#include "ui/settings/SettingsSearchEntry.h"

#include <QStringList>

bool SettingsSearchEntry::matches(const QString& query) const {
    const QStringList words = query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return false;
    }
    const QString searched =
        (title + QLatin1Char(' ') + keywords + QLatin1Char(' ') + SettingsTabs::title(tab)).toLower();
    for (const QString& word : words) {
        if (!searched.contains(word)) {
            return false;
        }
    }
    return true;
}
