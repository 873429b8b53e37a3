#include "ui/settings/SettingsSearchEntry.h"

#include <QStringList>

namespace {

QStringList queryWords(const QString& query) {
    return query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

bool SettingsSearchEntry::matches(const QString& query) const {
    const QStringList words = queryWords(query);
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

QString SettingsSearchEntry::reason(const QString& query) const {
    const QString shownTitle = title.toLower();
    const QStringList keywordList = keywords.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString tabTitle = SettingsTabs::title(tab);
    QStringList found;
    for (const QString& word : queryWords(query)) {
        if (shownTitle.contains(word)) {
            continue;
        }
        QString where;
        for (const QString& keyword : keywordList) {
            if (keyword.contains(word)) {
                where = keyword;
                break;
            }
        }
        if (where.isEmpty() && tabTitle.toLower().contains(word)) {
            where = tabTitle;
        }
        const QString quoted = QStringLiteral("\u201C") + where + QStringLiteral("\u201D");
        if (!where.isEmpty() && !found.contains(quoted)) {
            found << quoted;
        }
    }
    if (found.isEmpty()) {
        return place;
    }
    const QString matched = QStringLiteral("Matches ") + found.join(QStringLiteral(", "));
    return place.isEmpty() ? matched : place + QStringLiteral(" \u00B7 ") + matched;
}
