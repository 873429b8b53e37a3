#pragma once

#include "ui/settings/SettingsSearchEntry.h"

#include <QList>
#include <QWidget>

class QAbstractButton;

// The settings that match the search field's query, one card-like row each (the tab's symbol, the
// setting's title with why it matched under it, the tab's name), in catalogue order; or the note that
// nothing matches.
class SettingsSearchResults : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSearchResults(const QString& query, QWidget* parent = nullptr);

    const QList<SettingsSearchEntry>& results() const { return m_results; }
    // The row of the result at `index`, for clicks in tests.
    QAbstractButton* row(int index) const { return m_rows.value(index); }
    // "No setting matches “…”" when nothing matched, else empty.
    QString emptyText() const { return m_emptyText; }

Q_SIGNALS:
    void entrySelected(const SettingsSearchEntry& entry);

private:
    QList<SettingsSearchEntry> m_results;
    QList<QAbstractButton*> m_rows;
    QString m_emptyText;
};
