/*
 * Stacks a title with its badge, a subtitle and a note, and passes text changes on to those child
 * widgets, which hold the text. The header itself remembers only which of the page's colours the
 * note has, because the actual colour depends on the palette and is worked out again when that
 * changes.
 */
#include "ui/models/SectionHeader.h"

#include "ui/common/Appearance.h"
#include "ui/common/TextLabel.h"
#include "ui/models/ModelBadge.h"
#include "ui/models/ModelPageColors.h"
#include "ui/models/NoticeRow.h"

#include <QEvent>

#include <QHBoxLayout>
#include <QVBoxLayout>

SectionHeader::SectionHeader(const QString& title, const QString& subtitle, const QString& badge,
                             ModelPageColor badgeColor, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    m_title = new TextLabel(title, TextStyle::title3, QVColors::Tone::primary, this);
    m_title->setSystemFont(16, QFont::DemiBold);
    row->addWidget(m_title);
    m_badge = new ModelBadge(badge, badgeColor, ModelBadge::Kind::tinted, this);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the badge right after the title.
    row->addStretch(1);
    column->addLayout(row);
    m_subtitle = new TextLabel(subtitle, TextStyle::callout, QVColors::Tone::secondary, this);
    m_subtitle->setSystemFont(12);
    column->addWidget(m_subtitle);
    m_note = new NoticeRow(QString(), QString(), this);
    // Hidden explicitly, so that showing the header does not bring up an empty note before setNote
    // gives it a text.
    m_note->hide();
    column->addWidget(m_note);
}

void SectionHeader::setNote(const QString& symbol, const QString& text, ModelPageColor color) {
    m_note->setNotice(symbol, text);
    m_noteColor = color;
    m_note->setColour(ModelPageColors::color(color, palette()));
    m_note->setVisible(!text.isEmpty());
}

QString SectionHeader::noteText() const {
    // isHidden asks for the note's own flag, not whether it is on screen, so a note that was set
    // is reported even while the header's window is not shown.
    return m_note->isHidden() ? QString() : m_note->text();
}

QColor SectionHeader::noteColour() const {
    return m_note->colour();
}

void SectionHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        // The note was given a finished colour, so it is resolved again from the remembered one,
        // also while the note is hidden.
        m_note->setColour(ModelPageColors::color(m_noteColor, palette()));
    }
}

void SectionHeader::setHeader(const QString& title, const QString& subtitle, const QString& badge,
                              ModelPageColor badgeColor) {
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_badge->setBadge(badge, badgeColor);
}

QString SectionHeader::title() const {
    return m_title->text();
}

QString SectionHeader::subtitle() const {
    return m_subtitle->text();
}
