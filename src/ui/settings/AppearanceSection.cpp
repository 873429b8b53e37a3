#include "ui/settings/AppearanceSection.h"

#include "core/SettingsKeys.h"
#include "platform/base/UserDefaults.h"
#include "ui/common/SegmentedPicker.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>

namespace {

struct Choice {
    const char* title;
    const char* stored;
};
constexpr std::array<Choice, 3> kChoices = {{{"System", "system"}, {"Light", "light"}, {"Dark", "dark"}}};

}  // namespace

AppearanceSection::AppearanceSection(UserDefaults& defaults, QWidget* parent)
    : SettingsSection(QStringLiteral("appearance"), QStringLiteral("App Theme"), QStringLiteral("paintbrush"),
                      QStringLiteral("Choose light, dark, or match your system setting"), parent),
      m_defaults(defaults),
      m_picker(new SegmentedPicker({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")},
                                   kPickerMaxWidth)) {
    m_picker->setObjectName(QStringLiteral("appTheme"));
    content()->addWidget(m_picker, 0, Qt::AlignLeft);
    connect(m_picker, &SegmentedPicker::currentIndexChanged, this, [this](int index) {
        m_defaults.setString(SettingsKeys::appearanceMode,
                             QString::fromLatin1(kChoices[static_cast<std::size_t>(index)].stored));
    });
    m_defaults.observe(SettingsKeys::appearanceMode, this, [this] { showStored(); });
    showStored();
}

void AppearanceSection::showStored() {
    const QString stored =
        m_defaults.string(SettingsKeys::appearanceMode, SettingsKeys::stringDefault(SettingsKeys::appearanceMode));
    int index = 0;  // anything else follows the system
    for (std::size_t i = 0; i < kChoices.size(); ++i) {
        if (stored == QLatin1String(kChoices[i].stored)) {
            index = static_cast<int>(i);
        }
    }
    const QSignalBlocker quiet(m_picker);
    m_picker->setCurrentIndex(index);
}
