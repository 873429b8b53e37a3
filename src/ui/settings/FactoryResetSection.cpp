#include "ui/settings/FactoryResetSection.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/SettingsCard.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsSectionHeader.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

FactoryResetSection::FactoryResetSection(QWidget* parent)
    : QWidget(parent),
      m_header(new SettingsSectionHeader(QStringLiteral("Factory Reset"), QStringLiteral("exclamationmark.triangle"),
                                         QStringLiteral("This cannot be undone"))),
      m_reset(new QPushButton(QStringLiteral("Reset Everything"))) {
    setObjectName(QStringLiteral("reset"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(SettingsSection::kSpacing);
    column->addWidget(m_header);

    auto* card = new SettingsCard;
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(new TextLabel(QStringLiteral("Erase Everything"), TextStyle::headline));
    auto* explanation =
        new TextLabel(QStringLiteral("Delete all settings, history, and downloaded models. Starts completely fresh."),
                      TextStyle::caption, QVColors::Tone::secondary);
    explanation->setWordWrap(true);
    text->addWidget(explanation);
    row->addLayout(text, 1);
    m_reset->setObjectName(QStringLiteral("resetEverything"));
    row->addWidget(m_reset, 0, Qt::AlignVCenter);
    card->column()->addLayout(row);
    column->addWidget(card);

    connect(m_reset, &QPushButton::clicked, this, &FactoryResetSection::resetRequested);
    applyColours();
}

void FactoryResetSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        applyColours();
    }
}

void FactoryResetSection::applyColours() {
    const QColor red = QVColors::hue(QVColors::Hue::red, palette());
    m_header->setTitleColour(red);
    // One look for an action that destroys, here and in the confirmation it opens: red words on the plain
    // plate, as the confirmation's own "Reset Everything" is drawn.
    QPalette words = m_reset->palette();
    words.setColor(QPalette::ButtonText, red);
    m_reset->setPalette(words);
}
