#include "ui/models/AutoSwitchNotice.h"

#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/models/ModelButton.h"
#include "ui/models/OrangePlate.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

AutoSwitchNotice::AutoSwitchNotice(const QString& previousDisplayName, const QString& message,
                                   std::function<void()> onSwitchBack, std::function<void()> onKeep, QWidget* parent)
    : TintedPanel(12, OrangePlate::fill, OrangePlate::border, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* title = new QHBoxLayout();
    title->setSpacing(6);
    auto* symbol = new SymbolView(QStringLiteral("arrow.triangle.swap"), 13, this);
    title->addWidget(symbol);
    auto* label =
        new TextLabel(QStringLiteral("Switched to System Speech"), TextStyle::headline, QVColors::Tone::primary, this);
    label->setSystemFont(13, QFont::DemiBold);
    title->addWidget(label);
    title->addStretch(1);
    column->addLayout(title);

    m_message = new TextLabel(message, TextStyle::callout, QVColors::Tone::secondary, this);
    m_message->setSystemFont(12);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    column->addWidget(m_message);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    if (onSwitchBack) {
        m_switchBack = new ModelButton(QStringLiteral("Switch back to ") + previousDisplayName, QString(),
                                       TextStyles::systemFont(12), ModelButton::Style::prominent, std::nullopt, this);
        buttons->addWidget(m_switchBack);
        connect(m_switchBack, &QPushButton::clicked, this,
                [onSwitchBack = std::move(onSwitchBack)] { onSwitchBack(); });
    }
    m_keep = new ModelButton(QStringLiteral("Keep System Speech"), QString(), TextStyles::systemFont(12),
                             ModelButton::Style::bordered, std::nullopt, this);
    buttons->addWidget(m_keep);
    buttons->addStretch(1);
    column->addLayout(buttons);

    connect(m_keep, &QPushButton::clicked, this, [onKeep = std::move(onKeep)] { onKeep(); });
}

QString AutoSwitchNotice::message() const {
    return m_message->text();
}
