#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QSignalBlocker>
#include <QString>

#include <functional>

class UserDefaults;

// A check box bound to a setting: it shows the value at once, stores a click at once, and follows a
// change made anywhere else while it is shown.
namespace SettingBinding {

// The Bool stored under `key`, the settings table's default while none is stored.
void bindCheckBox(QAbstractButton* box, UserDefaults& defaults, const QString& key);

// A property of another object: `read` gives the value, `write` stores a click through the object's own
// setter (so its rules run), and the box reads again whenever `source` emits `changed`.
template <typename Source, typename Signal>
void bindCheckBox(QAbstractButton* box, Source* source, Signal changed, std::function<bool()> read,
                  std::function<void(bool)> write) {
    box->setCheckable(true);
    const auto show = [box, read] {
        const QSignalBlocker quiet(box);
        box->setChecked(read());
    };
    show();
    QObject::connect(box, &QAbstractButton::clicked, box, [write](bool checked) { write(checked); });
    QObject::connect(source, changed, box, show);
}

}  // namespace SettingBinding
