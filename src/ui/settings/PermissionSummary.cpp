/*
 * Turns two lists of missing things, one for the microphone and one for accessibility, into a
 * shield, a title and a sentence. setMissing stores the lists and showState redraws from them
 * through stateOf, so the stored lists decide what is shown. A palette change takes the same path
 * again, since the shield's colour is worked out from the palette.
 */
#include "ui/settings/PermissionSummary.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/PermissionAdvice.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct State {
    QString symbol;
    QVColors::Hue hue;
    QString title;
    QString subtitle;
};

// An empty list passes too, as all_of is true of nothing; stateOf asks only once it knows the list
// holds something.
bool onlyPermissions(const QList<PermissionChecks::Reason>& missing) {
    return std::all_of(missing.cbegin(), missing.cend(), &PermissionAdvice::isPermission);
}

// Limited is the one standing with a word of its own; whichever other one the advice gives reads
// as Not Available. "Accessibility" thus becomes "Accessibility Limited" or "Accessibility Not
// Available".
QString unavailableTitle(const QString& what, const QList<PermissionChecks::Reason>& missing) {
    const bool limited = PermissionAdvice::of(missing, true).standing == PermissionAdvice::Standing::limited;
    return what + (limited ? QStringLiteral(" Limited") : QStringLiteral(" Not Available"));
}

// The cases run from nothing missing to both missing, and each relies on the ones before: past the
// first, an empty microphone list means that accessibility lacks something, so its consequence has
// a reason to describe.
State stateOf(const QList<PermissionChecks::Reason>& microphone, const QList<PermissionChecks::Reason>& accessibility) {
    const QString warning = QStringLiteral("exclamationmark.shield.fill");
    if (microphone.isEmpty() && accessibility.isEmpty()) {
        return {QStringLiteral("checkmark.shield.fill"), QVColors::Hue::green, QStringLiteral("All Permissions Granted"),
                QStringLiteral("Quelvox has everything it needs to work.")};
    }
    if (microphone.isEmpty()) {
        // One reason that is not a permission is enough to leave this branch: with mixed reasons
        // the title names accessibility instead.
        if (onlyPermissions(accessibility)) {
            return {warning, QVColors::Hue::orange, QStringLiteral("One Permission Missing"),
                    QStringLiteral("Accessibility access is needed to paste text at your cursor.")};
        }
        return {warning, QVColors::Hue::orange, unavailableTitle(QStringLiteral("Accessibility"), accessibility),
                PermissionAdvice::consequence(accessibility)};
    }
    // A microphone is never a permission here: a sound server and a device are there or are not.
    if (accessibility.isEmpty()) {
        return {warning, QVColors::Hue::orange, unavailableTitle(QStringLiteral("Microphone"), microphone),
                PermissionAdvice::consequence(microphone)};
    }
    // Reached only with both lists filled, as they are by the field defaults before the first
    // setMissing. The two consequences are joined by a space into one subtitle.
    return {QStringLiteral("xmark.shield.fill"), QVColors::Hue::red,
            QStringLiteral("Microphone and Accessibility Need Attention"),
            PermissionAdvice::consequence(microphone) + QLatin1Char(' ') + PermissionAdvice::consequence(accessibility)};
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
    // The symbol and labels were built empty, so they are filled here from the default lists.
    showState();
}

void PermissionSummary::setMissing(const QList<PermissionChecks::Reason>& microphone,
                                   const QList<PermissionChecks::Reason>& accessibility) {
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
    m_symbol->setName(state.symbol);
    m_symbol->setColour(QVColors::hue(state.hue, palette()));
    m_title->setText(state.title);
    m_subtitle->setText(state.subtitle);
}
