#pragma once

#include <QList>
#include <QString>

#include <optional>

// The tabs of the settings page, in the order the tab picker shows them. The raw text is also the title.
enum class SettingsTab { soundAndMic, recording, advanced, permissions, about };

namespace SettingsTabs {

QList<SettingsTab> allCases();
// "Sound & Mic", "Recording", "Advanced", "Permissions", "About".
QString rawValue(SettingsTab tab);
QString title(SettingsTab tab);
// The symbol beside the title.
QString symbolName(SettingsTab tab);
// The tab whose raw text is exactly `text`; any other text gives none.
std::optional<SettingsTab> fromRawValue(const QString& text);

}  // namespace SettingsTabs
