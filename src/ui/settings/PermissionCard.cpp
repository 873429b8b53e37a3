/*
 * Shows the state of one permission: a coloured symbol and status, a description, the causes, the
 * steps to take and one button. The constructor builds the widgets without their state, and
 * showCheck() fills them from the stored check and from whether sound settings can be opened. The
 * setters for those two store the value and call it again, and so does a change of palette. The
 * note is separate: setNote() alone decides its text and whether it shows. The button only emits
 * requested(); the card carries out nothing itself.
 */
#include "ui/settings/PermissionCard.h"

#include "ui/common/Appearance.h"
#include "ui/common/ButtonStyle.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/settings/InsetPanel.h"
#include "ui/settings/NumberedSteps.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds pointers to string literals, which live as long as the program, so the struct can be
// copied freely. They are turned into QString with fromUtf8() where they are used.
struct Content {
    const char* title;
    const char* description;
    // What the description says beyond `description` only while it holds: Quelvox still delivers the words
    // (on the clipboard, or typed into fewer apps) where this desktop offers no way to grant the access.
    const char* needed;
};

// The text in `needed` is appended directly to the description, so it starts with its own space.
// The microphone has nothing to add and uses an empty string.
Content contentOf(PermissionType type) {
    switch (type) {
    case PermissionType::microphone:
        return {"Microphone",
                "Records your voice for transcription. Audio is processed locally and never leaves your computer.",
                ""};
    case PermissionType::accessibility:
        return {"Accessibility", "Pastes transcribed text at your cursor position in any app.",
                " Required for the core workflow."};
    }
    return {};
}

// The card's short status, taken from the standing of the advice and not from single reasons, so a
// card with several causes still shows one status.
QString standingText(PermissionAdvice::Standing standing) {
    switch (standing) {
    case PermissionAdvice::Standing::granted:
        return QStringLiteral("Access Granted");
    case PermissionAdvice::Standing::accessRequired:
        return QStringLiteral("Access Required");
    case PermissionAdvice::Standing::notAvailable:
        return QStringLiteral("Not Available");
    case PermissionAdvice::Standing::limited:
        return QStringLiteral("Limited");
    }
    return {};
}

// The inset behind the steps: the control background, opaque, with small corners, sunk below the card in
// either appearance.
constexpr qreal kStepsRadius = 6.0;
constexpr int kStepsInset = 10;

}  // namespace

// The widgets are created without a parent. They become children of the card, and are freed with
// it, when the layouts that hold them are added to column(). m_steps starts with an empty list so
// that showCheck() has a widget to compare with and replace.
PermissionCard::PermissionCard(PermissionType type, QWidget* parent)
    : SettingsCard(parent),
      m_type(type),
      m_symbol(new SymbolView(QStringLiteral("xmark.circle.fill"), TextStyle::title2)),
      m_status(new TextLabel(QString(), TextStyle::caption)),
      m_reasons(new TextLabel(QString(), TextStyle::caption)),
      m_stepsBox(new InsetPanel(kStepsRadius, 1.0, true)),
      m_steps(new NumberedSteps({}, TextStyle::caption2)),
      m_button(new QPushButton),
      m_note(new TextLabel(QString(), TextStyle::caption)) {
    const Content content = contentOf(type);
    setObjectName(type == PermissionType::microphone ? QStringLiteral("microphoneCard")
                                                     : QStringLiteral("accessibilityCard"));

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new TextLabel(QString::fromUtf8(content.title), TextStyle::headline));
    m_status->setObjectName(QStringLiteral("status"));
    titles->addWidget(m_status);
    header->addLayout(titles, 1);
    column()->addLayout(header);

    m_description = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::secondary);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setWordWrap(true);
    column()->addWidget(m_description);

    m_reasons->setObjectName(QStringLiteral("reasons"));
    m_reasons->setWordWrap(true);
    column()->addWidget(m_reasons);

    m_stepsBox->setSunk(true);
    // Kept as a member because showCheck() later swaps the steps inside this layout.
    m_stepsColumn = new QVBoxLayout(m_stepsBox);
    m_stepsColumn->setContentsMargins(kStepsInset, kStepsInset, kStepsInset, kStepsInset);
    m_stepsColumn->addWidget(m_steps);
    column()->addWidget(m_stepsBox);
    // Takes up the spare height, so in a card taller than its contents the note and the button sit
    // at the bottom.
    column()->addStretch(1);

    m_note->setObjectName(QStringLiteral("note"));
    m_note->setWordWrap(true);
    // An empty label would still take up a line and its spacing. setNote() shows it once there is
    // text.
    m_note->hide();
    column()->addWidget(m_note);

    m_button->setObjectName(QStringLiteral("permissionButton"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_button);
    buttonRow->addStretch(1);
    column()->addLayout(buttonRow);
    connect(m_button, &QPushButton::clicked, this, &PermissionCard::requested);
    // Must come after all widgets are created and placed, since it writes to nearly every one of
    // them. It gives the card a complete state before the first setCheck().
    showCheck();
}

// Tells whether a command is offered right now: the steps must be on display and at least one must
// hold a command.
bool PermissionCard::showsCommand() const {
    // isHidden() asks only about the box itself. isVisible() would also be false while the card's
    // window or tab is not on screen.
    if (m_stepsBox->isHidden()) {
        return false;
    }
    const QStringList steps = m_steps->steps();
    return std::any_of(steps.cbegin(), steps.cend(),
                       [](const QString& step) { return !NumberedSteps::commandOf(step).isEmpty(); });
}

QString PermissionCard::title() const {
    return QString::fromUtf8(contentOf(m_type).title);
}

// Redraws even when the check is the same as before; showCheck() itself avoids rebuilding steps
// that have not changed.
void PermissionCard::setCheck(const PermissionChecks::Check& check) {
    m_check = check;
    showCheck();
}

// Changes the advice only for a missing microphone, where it decides between the button with its
// step and a step that does without the settings program.
void PermissionCard::setCanOpenSoundSettings(bool can) {
    if (can == m_canOpenSoundSettings) {
        return;
    }
    m_canOpenSoundSettings = can;
    showCheck();
}

void PermissionCard::setNote(const QString& note) {
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

// The colours set in showCheck() are fixed values worked out from the palette of that moment, so
// they do not follow a switch of appearance until they are worked out again.
void PermissionCard::changeEvent(QEvent* event) {
    SettingsCard::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        showCheck();
    }
}

// Brings the whole card in line with m_check and m_canOpenSoundSettings, and can be called at any
// time after construction. With only waylandSession missing, the standing is limited: symbol and
// status turn orange, the status reads "Limited", the description is hidden on the accessibility
// card, and no button shows because that reason has no action.
void PermissionCard::showCheck() {
    const bool granted = isGranted();
    m_advice = PermissionAdvice::of(m_check.missing, m_canOpenSoundSettings);
    const bool limited = m_advice.standing == PermissionAdvice::Standing::limited;
    const QColor state = QVColors::hue(granted   ? QVColors::Hue::green
                                       : limited ? QVColors::Hue::orange
                                                 : QVColors::Hue::red,
                                       palette());
    m_symbol->setName(granted   ? QStringLiteral("checkmark.circle.fill")
                      : limited ? QStringLiteral("exclamationmark.circle.fill")
                                : QStringLiteral("xmark.circle.fill"));
    m_symbol->setColour(state);
    m_status->setText(standingText(m_advice.standing));
    const Content content = contentOf(m_type);
    // Appended when access is there or the user can still grant it. For notAvailable and limited
    // the sentence is left out.
    const bool needed = granted || m_advice.standing == PermissionAdvice::Standing::accessRequired;
    m_description->setText(QString::fromUtf8(content.description) +
                           (needed ? QString::fromUtf8(content.needed) : QString()));
    // "…in any app" is untrue where the desktop lets Quelvox type into no app or some only: the cause
    // below says what it does there instead.
    m_description->setVisible(m_type != PermissionType::accessibility ||
                              PermissionAdvice::reachesEveryApp(m_check.missing));
    m_status->setColour(state);

    // One cause a line, in the order of the advice. The label wraps, so a long cause may still
    // take several lines.
    m_reasons->setText(m_advice.causes.join(QLatin1Char('\n')));
    m_reasons->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
    m_note->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
    m_reasons->setVisible(!granted);
    // NumberedSteps cannot change its steps, so a different list needs a new widget. Comparing
    // first keeps the present one, and any text selected in it, when only the palette or the
    // colours have changed.
    if (m_steps->steps() != m_advice.steps) {
        auto* steps = new NumberedSteps(m_advice.steps, TextStyle::caption2);
        // The layout hands back the item that held the old steps: it is ours to free.
        delete m_stepsColumn->replaceWidget(m_steps, steps);
        // replaceWidget() takes the old steps out of the layout but leaves them a child of the
        // box, where they would remain on screen. The member must then point to the new widget,
        // since showsCommand() and the next comparison read it.
        delete m_steps;
        m_steps = steps;
    }
    // Hidden without steps too, so that no empty frame is drawn.
    m_stepsBox->setVisible(!granted && !m_advice.steps.isEmpty());

    m_button->setText(PermissionAdvice::actionText(m_advice.action));
    // Styled on each call because the style takes colours from the palette, which may be the very
    // thing that changed.
    ButtonStyle::prominent(m_button, palette(), QVColors::accent(palette()), ButtonStyle::Size::regular);
    // For none the button has no text, so it must not show.
    m_button->setVisible(!granted && m_advice.action != PermissionAdvice::Action::none);
}
