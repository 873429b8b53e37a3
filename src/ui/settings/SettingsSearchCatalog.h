#pragma once

#include "ui/settings/SettingsSearchEntry.h"

#include <QList>

// Everything the settings search can find, in the order of its results.
namespace SettingsSearchCatalog {

const QList<SettingsSearchEntry>& entries();
// The entries that match `query` and that this desktop shows now, in catalogue order.
QList<SettingsSearchEntry> matching(const QString& query);

}  // namespace SettingsSearchCatalog
