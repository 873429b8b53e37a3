#include "ui/settings/PermissionSummary.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

struct State {
    const char* symbol;
    QVColors::Hue hue;
    const char* title;
    const char* subtitle;
};

State stateOf(bool microphone, bool accessibility) {
    if (microphone && accessibility) {
        return {"checkmark.shield.fill", QVColors::Hue::green, "All Permissions Granted",
                "Quelvox has everything it needs to work."};
    }
    if (microphone) {
        return {"exclamationmark.shield.fill", QVColors::Hue::orange, "One Permission Missing",
                "Accessibility access is needed to paste text at your cursor."};
    }
    if (accessibility) {
        return {"exclamationmark.shield.fill", QVColors::Hue::orange, "One Permission Missing",
                "Microphone access is needed to record your voice."};
    }
    return {"xmark.shield.fill", QVColors::Hue::red, "Permissions Required",
            "Microphone and Accessibility access are both required."};
}

constexpr int kVerticalInset = 24;
constexpr int kSummarySpacing = 12;

}  // namespace

PermissionSummary::PermissionSummary(QWidget* parent)
    : SettingsCard(parent),
      m_symbol(new SymbolView(QString(), kSymbolSize)),
      m_title(new TextLabel(QString(), TextStyle::title2)),
      m_subtitle(new TextLabel(QString(), TextStyle::subheadline, QVColors::Tone::secondary)) {
    setObjectName(QStringLiteral("permissionSummary"));
    setInsets(SettingsCard::kInset, kVerticalInset);
    column()->setSpacing(kSummarySpacing);
    m_title->setTextStyle(TextStyle::title2, QFont::Bold);
    m_title->setAlignment(Qt::AlignCenter);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    column()->addWidget(m_symbol, 0, Qt::AlignHCenter);
    column()->addWidget(m_title);
    column()->addWidget(m_subtitle);
    showState();
}

void PermissionSummary::setGranted(bool microphone, bool accessibility) {
    m_microphone = microphone;
    m_accessibility = accessibility;
    showState();
}

QString PermissionSummary::symbolName() const {
    return m_symbol->name();
}

void PermissionSummary::changeEvent(QEvent* event) {
    SettingsCard::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        showState();
    }
}

void PermissionSummary::showState() {
    const State state = stateOf(m_microphone, m_accessibility);
    m_symbol->setName(QString::fromUtf8(state.symbol));
    m_symbol->setColour(QVColors::hue(state.hue, palette()));
    m_title->setText(QString::fromUtf8(state.title));
    m_subtitle->setText(QString::fromUtf8(state.subtitle));
}
