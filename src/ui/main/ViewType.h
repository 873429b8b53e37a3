#pragma once

#include <QList>
#include <QString>

#include <optional>

// The destinations of the main window, in sidebar order. The raw text is also the title shown.
enum class ViewType { metrics, history, models, dictionary, settings };

namespace ViewTypes {

QList<ViewType> allCases();
// "Dashboard", "History", "Models", "Dictionary", "Settings".
QString rawValue(ViewType view);
QString title(ViewType view);
QString symbolName(ViewType view);
// The destination whose raw text is exactly `text`; any other text gives none.
std::optional<ViewType> fromRawValue(const QString& text);

}  // namespace ViewTypes
