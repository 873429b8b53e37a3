#include "ui/settings/SettingsActionRow.h"

#include "ui/common/ActionText.h"
#include "ui/common/TextLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

SettingsActionRow::SettingsActionRow(const QString& title, const QString& explanation, const QString& buttonText,
                                     QWidget* parent)
    : QWidget(parent),
      m_title(new TextLabel(title, TextStyle::headline, QVColors::Tone::primary, this)),
      m_button(new QPushButton(ActionText::literal(buttonText), this)) {
    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(4);
    text->addWidget(m_title);
    auto* explanationLabel = new TextLabel(explanation, TextStyle::caption, QVColors::Tone::secondary, this);
    explanationLabel->setWordWrap(true);
    text->addWidget(explanationLabel);
    TextStyles::apply(m_button, TextStyle::callout);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addLayout(text, 1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
}

SettingsActionRow* SettingsActionRow::rerunSetupGuide(QWidget* parent) {
    return new SettingsActionRow(QStringLiteral("Re-run Setup Guide"),
                                 QStringLiteral("Return to the setup wizard immediately"), QStringLiteral("Re-run"),
                                 parent);
}
