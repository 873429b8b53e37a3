/*
 * Ties a check box to a stored Bool in both directions.
 */
#include "ui/settings/SettingBinding.h"

#include "core/SettingsKeys.h"
#include "platform/base/UserDefaults.h"

namespace SettingBinding {

void bindCheckBox(QAbstractButton* box, UserDefaults& defaults, const QString& key) {
    box->setCheckable(true);
    const auto show = [box, &defaults, key] {
        // Keeps listeners to the box's toggled signal from taking a refresh for a user's change.
        const QSignalBlocker quiet(box);
        box->setChecked(defaults.boolValue(key, SettingsKeys::boolDefault(key)));
    };
    show();
    QObject::connect(box, &QAbstractButton::clicked, box,
                     [&defaults, key](bool checked) { defaults.setBool(key, checked); });
    // Observed with the same function that filled the box.
    defaults.observe(key, box, show);
}

}  // namespace SettingBinding
