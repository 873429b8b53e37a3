/*
 * Builds one selectable row: a radio symbol, a title, a description or a note in its place, and an
 * optional status widget at the end. The child widgets paint the content, while the row takes the
 * clicks and paints just its focus ring. A click does not select the row here; that takes a call
 * to setChosen, whose value is kept so that the radio can be coloured again when the row's enabled
 * state or palette changes.
 */
#include "ui/settings/PolishEngineRow.h"

#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kRadioSize = 14;

// Clicks anywhere on the row reach the row, not the labels inside it.
void passClicksThrough(QWidget* widget) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

}  // namespace

PolishEngineRow::PolishEngineRow(const QString& title, const QString& description, QWidget* parent)
    : QAbstractButton(parent),
      m_radio(new SymbolView(QStringLiteral("circle"), kRadioSize)),
      m_description(new TextLabel(description, TextStyle::caption, QVColors::Tone::secondary)),
      m_note(new TextLabel(QString(), TextStyle::caption)),
      m_row(new QHBoxLayout(this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    m_row->setContentsMargins(0, 2, 0, 2);
    m_row->setSpacing(8);
    m_row->addWidget(m_radio, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleLabel = new TextLabel(title, TextStyle::body);
    m_description->setWordWrap(true);
    m_note->setWordWrap(true);
    // The note says why the row cannot be chosen: it stays readable while the rest of the row is greyed.
    m_note->setReadableWhenDisabled(true);
    m_note->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
    m_note->hide();
    column->addWidget(titleLabel);
    column->addWidget(m_description);
    column->addWidget(m_note);
    m_row->addLayout(column, 1);
    // Run once the layouts have made the labels children of the row, or findChildren would miss
    // them. It marks the row as well, which the next line takes back so that the row still gets
    // its clicks.
    passClicksThrough(this);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_radio->setTone(QVColors::Tone::primary);
}

QString PolishEngineRow::radioSymbol() const {
    return m_radio->name();
}

void PolishEngineRow::setChosen(bool chosen) {
    m_chosen = chosen;
    m_radio->setName(chosen ? QStringLiteral("circle.inset.filled") : QStringLiteral("circle"));
    // Disabled is tested before chosen: a chosen row that is disabled keeps the filled circle, but
    // in the greyed colour.
    if (!isEnabled()) {
        m_radio->setColour(palette().color(QPalette::Disabled, QPalette::WindowText));
    } else if (chosen) {
        m_radio->setColour(QVColors::accentForeground(palette()));
    } else {
        m_radio->setTone(QVColors::Tone::secondary);
    }
}

void PolishEngineRow::setNote(const QString& note) {
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    // A note takes the description's place, and clearing it brings the description back only if
    // the row is still described.
    m_description->setVisible(m_described && note.isEmpty());
}

void PolishEngineRow::setDescribed(bool described) {
    m_described = described;
    m_description->setVisible(described && m_note->text().isEmpty());
}

QString PolishEngineRow::note() const {
    // isVisibleTo asks whether the label would show if the row did, so the answer does not depend
    // on the row being on screen.
    return m_note->isVisibleTo(this) ? m_note->text() : QString();
}

QString PolishEngineRow::description() const {
    return m_description->isVisibleTo(this) ? m_description->text() : QString();
}

// The status must not be null and must be a new widget each time, since the former one is removed
// and deleted.
void PolishEngineRow::setTrailing(QWidget* status) {
    if (m_trailing) {
        m_row->removeWidget(m_trailing);
        m_trailing->deleteLater();
    }
    m_trailing = status;
    m_row->addWidget(status, 0, Qt::AlignVCenter);
    passClicksThrough(status);
    // The status ("Not detected") explains a disabled row as the note does.
    for (TextLabel* label : status->findChildren<TextLabel*>()) {
        label->setReadableWhenDisabled(true);
    }
    // findChildren leaves out the status itself, which may be a bare label.
    if (auto* label = qobject_cast<TextLabel*>(status)) {
        label->setReadableWhenDisabled(true);
    }
}

void PolishEngineRow::paintEvent(QPaintEvent*) {
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QVColors::withAlpha(QVColors::accent(palette()), 0.5), 1.5));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
}

void PolishEngineRow::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        setChosen(m_chosen);  // the radio greys with the row; the labels follow the palette's disabled text
    } else if (event->type() == QEvent::PaletteChange) {
        // The orange was worked out from the old palette, so a new one needs it set again.
        m_note->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
        setChosen(m_chosen);
    }
}
