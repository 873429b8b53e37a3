#include "ui/dashboard/MathRow.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"

#include <QHBoxLayout>

MathRow::MathRow(const std::optional<QString>& operatorText, const QString& label, Colour valueColour,
                 double labelOpacity, Surfaces surfaces, QWidget* parent)
    : QWidget(parent),
      m_operator(new TextLabel(operatorText.value_or(QString()), TextStyle::body, QVColors::Tone::secondary, this)),
      m_label(new TextLabel(label, TextStyle::body, QVColors::Tone::primary, this)),
      m_value(new TextLabel(QString(), TextStyle::body, QVColors::Tone::primary, this)),
      m_valueColour(std::move(valueColour)),
      m_labelOpacity(labelOpacity),
      m_surfaces(std::move(surfaces)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_operator->setSystemFont(22, QFont::Medium, FontDesign::monospaced);
    m_operator->setAlignment(Qt::AlignCenter);
    m_operator->setFixedWidth(kOperatorColumn);  // kept when empty, so the labels line up
    m_label->setSystemFont(16, QFont::Medium);
    m_value->setSystemFont(24, QFont::Bold, FontDesign::monospaced);
    row->addWidget(m_operator, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addSpacing(12);
    row->addWidget(m_value, 0, Qt::AlignVCenter);
    applyColours();
}

void MathRow::setValue(const QString& value) {
    m_value->setText(value);
}

QString MathRow::value() const {
    return m_value->text();
}

QString MathRow::label() const {
    return m_label->text();
}

QString MathRow::text() const {
    const QString prefix = m_operator->text().isEmpty() ? QString() : m_operator->text() + QLatin1Char(' ');
    return prefix + m_label->text() + QLatin1Char(' ') + m_value->text();
}

void MathRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        applyColours();
    }
}

void MathRow::applyColours() {
    const QList<QColor> surfaces = m_surfaces(palette());
    m_operator->setColour(QVColors::legible(QVColors::tone(QVColors::Tone::secondary, palette()), surfaces));
    m_label->setColour(
        QVColors::legible(QVColors::withAlpha(palette().color(QPalette::WindowText), m_labelOpacity), surfaces));
    m_value->setColour(m_valueColour(palette()));
}
