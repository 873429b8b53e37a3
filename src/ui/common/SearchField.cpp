/*
 * Builds a search box from a symbol, a frameless line edit and a clear button, and paints the
 * plate and edge around them itself. Changes from typing, setText or the clear button come through
 * the line edit's textChanged, which shows or hides the button and passes the text on. Focus
 * events seen in eventFilter go to setFocused, which recolours the symbol and moves
 * m_borderStrength between 0 and 1; paintEvent turns that number into the edge's colour and
 * thickness.
 */
#include "ui/common/SearchField.h"

#include "ui/common/ButtonStyle.h"
#include "ui/common/ControlMetrics.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVariantAnimation>

SearchField::SearchField(const QString& placeholder, QWidget* parent)
    : QWidget(parent),
      m_symbol(new SymbolView(QStringLiteral("magnifyingglass"), TextStyle::body, this)),
      m_field(new QLineEdit(this)),
      m_clear(new QToolButton(this)),
      m_focusAnimation(new QVariantAnimation(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->addWidget(m_symbol);
    m_field->setPlaceholderText(placeholder);
    m_field->setAccessibleName(placeholder);
    m_field->setFrame(false);
    m_field->setFont(TextStyles::font(TextStyle::body));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    // The focus lands on the line edit, not on this widget, so its focus events are watched from
    // here.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    m_clear->setAccessibleName(QStringLiteral("Clear search"));
    m_clear->setToolTip(QStringLiteral("Clear search"));
    m_clear->setCursor(Qt::ArrowCursor);
    // As large beside larger words as beside the usual ones, a target the pointer finds: grown with the
    // field's words, as the glass before them is.
    const int clear = ControlMetrics::besideText(kClearSide, m_field->font());
    m_clear->setIconSize(QSize(clear, clear));
    ButtonStyle::plain(m_clear);
    // A new line edit is empty and sends no textChanged for that, so the button's first state is
    // set by hand.
    m_clear->hide();
    row->addWidget(m_clear);
    connect(m_clear, &QToolButton::clicked, this, [this] { m_field->clear(); });
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT textChanged(text);
    });
    m_focusAnimation->setDuration(kFocusAnimationMilliseconds);
    m_focusAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_focusAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_borderStrength = value.toReal();
        update();
    });
    restyle();
}

QString SearchField::text() const {
    return m_field->text();
}

void SearchField::setText(const QString& text) {
    m_field->setText(text);
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn) {
            setFocused(true);
        } else if (event->type() == QEvent::FocusOut) {
            setFocused(false);
        }
    }
    // The event is only observed: the line edit still has to handle its own focus.
    return QWidget::eventFilter(watched, event);
}

void SearchField::setFocused(bool focused) {
    if (m_focused == focused) {
        return;
    }
    m_focused = focused;
    restyle();
    m_focusAnimation->stop();
    // Starting from the present strength avoids a jump when the focus turns back midway: left at
    // 0.4, the edge fades from 0.4 to 0, not from 1.
    m_focusAnimation->setStartValue(m_borderStrength);
    m_focusAnimation->setEndValue(focused ? 1.0 : 0.0);
    if (isVisible()) {
        m_focusAnimation->start();
    } else {
        // A hidden field has no fade to show, so the end value is set at once for its next paint.
        m_borderStrength = focused ? 1.0 : 0.0;
    }
}

void SearchField::restyle() {
    // A field that cannot be used (nothing to search yet) looks it throughout: glass, edge and
    // placeholder alike, not a live edge around greyed words.
    if (!isEnabled()) {
        m_symbol->setColour(ButtonStyle::disabledText(palette()));
    } else if (m_focused) {
        m_symbol->setColour(QVColors::accentForeground(palette()));
    } else {
        m_symbol->setTone(QVColors::Tone::secondary);
    }
    // The icon takes its colour when it is made, so a palette change needs a new one.
    m_clear->setIcon(
        Symbol::icon(QStringLiteral("xmark.circle.fill"), QVColors::tone(QVColors::Tone::secondary, palette())));
}

void SearchField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) {
        restyle();
        update();
    }
}

void SearchField::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(plate, palette().color(QPalette::Base));
    // The edge of a field at rest, turning to the accent's text shade (3:1 as well) with the focus.
    const QColor rest =
        QVColors::over(isEnabled() ? QVColors::controlEdge(palette()) : ButtonStyle::disabledEdge(palette()),
                       palette().color(QPalette::Base));
    const QColor focus = QVColors::accentForeground(palette());
    const QColor border = QVColors::mixed(rest, focus, m_borderStrength);
    // From 1 px at rest to kBorderWidth with the focus: a strength of 0.5 gives 1 + 0.5 * 0.5 =
    // 1.25 px.
    const qreal width = 1.0 + (kBorderWidth - 1.0) * m_borderStrength;
    QPainterPath edge;
    // A pen straddles its path, so the path moves in by half the width to keep the stroke inside
    // the widget: 1.5 px gives an inset of 0.75 and a radius of 7.25.
    const qreal inset = width / 2;
    edge.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius - inset, kRadius - inset);
    painter.setPen(QPen(border, width));
    painter.drawPath(edge);
}
