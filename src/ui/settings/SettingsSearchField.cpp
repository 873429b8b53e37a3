#include "ui/settings/SettingsSearchField.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace {
constexpr int kPadding = 8;
constexpr int kSpacing = 6;
constexpr qreal kRadius = 8;
constexpr qreal kPlateOpacity = 0.1;
constexpr int kSymbolPixels = 14;
}  // namespace

SettingsSearchField::SettingsSearchField(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_clear(new QToolButton(this)) {
    auto* glass = new SymbolView(QStringLiteral("magnifyingglass"), kSymbolPixels, this);
    glass->setTone(QVColors::Tone::secondary);
    m_edit->setObjectName(QStringLiteral("settingsSearch"));
    m_edit->setPlaceholderText(QStringLiteral("Search settings"));
    m_edit->setFrame(false);
    m_edit->setAccessibleName(QStringLiteral("Search settings"));
    TextStyles::apply(m_edit, TextStyle::body);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setIconSize(QSize(kSymbolPixels, kSymbolPixels));
    m_clear->setAccessibleName(QStringLiteral("Clear search"));
    m_clear->hide();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(kSpacing);
    row->addWidget(glass, 0, Qt::AlignVCenter);
    row->addWidget(m_edit, 1);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT textChanged(text);
    });
    connect(m_clear, &QToolButton::clicked, m_edit, &QLineEdit::clear);
    applyColours();
}

QString SettingsSearchField::text() const {
    return m_edit->text();
}

void SettingsSearchField::setText(const QString& text) {
    m_edit->setText(text);
}

void SettingsSearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QVColors::withAlpha(QVColors::tone(QVColors::Tone::secondary, palette()), kPlateOpacity));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

void SettingsSearchField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        applyColours();
    }
}

void SettingsSearchField::applyColours() {
    m_clear->setIcon(
        Symbol::icon(QStringLiteral("xmark.circle.fill"), QVColors::tone(QVColors::Tone::secondary, palette())));
    // The plate shows through the field.
    QPalette colours = m_edit->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(colours);
}
