#include "ui/settings/PermissionCard.h"

#include "ui/common/Appearance.h"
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

namespace {

struct Content {
    const char* title;
    const char* description;
    QStringList steps;
    const char* request;
};

Content contentOf(PermissionType type) {
    switch (type) {
    case PermissionType::microphone:
        return {"Microphone",
                "Records your voice for transcription. Audio is processed locally and never leaves your computer.",
                {QStringLiteral("Click \u201cOpen Sound Settings\u201d below and go to Input"),
                 QStringLiteral("Check that a microphone is listed and not disabled"),
                 QStringLiteral("If none is listed, plug one in"),
                 QStringLiteral("If nothing opens, make sure PulseAudio or PipeWire is running")},
                "Open Sound Settings"};
    case PermissionType::accessibility:
        return {"Accessibility",
                "Pastes transcribed text at your cursor position in any app. Required for the core workflow.",
                {QStringLiteral("Click \u201cTurn On Accessibility\u201d below"),
                 QStringLiteral("On a Wayland desktop, allow typing when your desktop asks for it"),
                 QStringLiteral("Restart apps that were already open so they share their text fields")},
                "Turn On Accessibility"};
    }
    return {};
}

// The inset behind the steps: the control background, opaque, with small corners.
constexpr qreal kStepsRadius = 6.0;
constexpr int kStepsInset = 10;

}  // namespace

PermissionCard::PermissionCard(PermissionType type, QWidget* parent)
    : SettingsCard(parent),
      m_type(type),
      m_symbol(new SymbolView(QStringLiteral("xmark.circle.fill"), TextStyle::title2)),
      m_status(new TextLabel(QString(), TextStyle::caption)),
      m_reasons(new TextLabel(QString(), TextStyle::caption)),
      m_stepsBox(new InsetPanel(kStepsRadius, 1.0, false)),
      m_steps(new NumberedSteps(contentOf(type).steps, TextStyle::caption2)),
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

    auto* description =
        new TextLabel(QString::fromUtf8(content.description), TextStyle::caption, QVColors::Tone::secondary);
    description->setWordWrap(true);
    column()->addWidget(description);

    m_reasons->setObjectName(QStringLiteral("reasons"));
    m_reasons->setWordWrap(true);
    column()->addWidget(m_reasons);

    auto* box = new QVBoxLayout(m_stepsBox);
    box->setContentsMargins(kStepsInset, kStepsInset, kStepsInset, kStepsInset);
    box->addWidget(m_steps);
    column()->addWidget(m_stepsBox);
    column()->addStretch(1);

    m_note->setObjectName(QStringLiteral("note"));
    m_note->setWordWrap(true);
    m_note->hide();
    column()->addWidget(m_note);

    m_button->setObjectName(QStringLiteral("permissionButton"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_button);
    buttonRow->addStretch(1);
    column()->addLayout(buttonRow);
    connect(m_button, &QPushButton::clicked, this, &PermissionCard::requested);
    showCheck();
}

QString PermissionCard::title() const {
    return QString::fromUtf8(contentOf(m_type).title);
}

void PermissionCard::setCheck(const PermissionChecks::Check& check) {
    m_check = check;
    showCheck();
}

void PermissionCard::setNote(const QString& note) {
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

void PermissionCard::changeEvent(QEvent* event) {
    SettingsCard::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        showCheck();
    }
}

void PermissionCard::showCheck() {
    const bool granted = isGranted();
    const QColor state = QVColors::hue(granted ? QVColors::Hue::green : QVColors::Hue::red, palette());
    m_symbol->setName(granted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"));
    m_symbol->setColour(state);
    m_status->setText(granted ? QStringLiteral("Access Granted") : QStringLiteral("Access Required"));
    m_status->setColour(state);

    QStringList reasons;
    for (const PermissionChecks::Reason reason : m_check.missing) {
        reasons << PermissionChecks::describe(reason);
    }
    m_reasons->setText(reasons.join(QLatin1Char('\n')));
    m_reasons->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
    m_note->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
    m_reasons->setVisible(!granted);
    m_stepsBox->setVisible(!granted);

    m_button->setText(QString::fromUtf8(contentOf(m_type).request));
    m_button->setVisible(!granted);
}
