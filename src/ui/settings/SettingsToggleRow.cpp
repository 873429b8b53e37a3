#include "ui/settings/SettingsToggleRow.h"

#include "ui/common/ActionText.h"
#include "ui/common/TextLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

SettingsToggleRow::SettingsToggleRow(const QString& title, const QString& explanation, QWidget* parent)
    : QWidget(parent),
      m_checkBox(new QCheckBox(ActionText::literal(title), this)),
      m_explanation(new TextLabel(explanation, TextStyle::caption, QVColors::Tone::secondary, this)),
      m_explanationLine(new QHBoxLayout) {
    TextStyles::apply(m_checkBox, TextStyle::headline);
    m_explanation->setWordWrap(true);
    m_explanationLine->setContentsMargins(kExplanationIndent, 0, 0, 0);
    m_explanationLine->setSpacing(8);
    m_explanationLine->addWidget(m_explanation, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_checkBox);
    column->addLayout(m_explanationLine);
}

void SettingsToggleRow::addToExplanationLine(QWidget* widget) {
    m_explanationLine->addWidget(widget, 0, Qt::AlignVCenter);
}

void SettingsToggleRow::addToTitleLine(QWidget* widget) {
    if (m_titleLine == nullptr) {
        // The box keeps its own width, so that what follows sits beside its label rather than at the far end.
        auto* column = static_cast<QVBoxLayout*>(layout());
        column->removeWidget(m_checkBox);
        m_titleLine = new QHBoxLayout;
        m_titleLine->setSpacing(8);
        m_titleLine->addWidget(m_checkBox);
        m_titleLine->addStretch(1);
        column->insertLayout(0, m_titleLine);
    }
    m_titleLine->insertWidget(m_titleLine->count() - 1, widget, 0, Qt::AlignVCenter);
}
