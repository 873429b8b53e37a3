#include "ui/settings/SettingsTab.h"

#include <array>

namespace SettingsTabs {

namespace {

struct Row {
    SettingsTab tab;
    const char* raw;
    const char* symbol;
};

constexpr std::array<Row, 5> kRows = {{
    {SettingsTab::soundAndMic, "Sound & Mic", "speaker.wave.2"},
    {SettingsTab::recording, "Recording", "record.circle"},
    {SettingsTab::advanced, "Advanced", "gearshape.2"},
    {SettingsTab::permissions, "Permissions", "lock.shield"},
    {SettingsTab::about, "About", "info.circle"},
}};

const Row& row(SettingsTab tab) {
    return kRows[static_cast<std::size_t>(tab)];
}

}  // namespace

QList<SettingsTab> allCases() {
    QList<SettingsTab> result;
    for (const Row& entry : kRows) {
        result << entry.tab;
    }
    return result;
}

QString rawValue(SettingsTab tab) {
    return QString::fromUtf8(row(tab).raw);
}

QString title(SettingsTab tab) {
    return rawValue(tab);
}

QString symbolName(SettingsTab tab) {
    return QString::fromLatin1(row(tab).symbol);
}

std::optional<SettingsTab> fromRawValue(const QString& text) {
    for (const Row& entry : kRows) {
        if (text == QString::fromUtf8(entry.raw)) {
            return entry.tab;
        }
    }
    return std::nullopt;
}

}  // namespace SettingsTabs
