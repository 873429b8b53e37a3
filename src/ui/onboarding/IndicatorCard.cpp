#include "ui/onboarding/IndicatorCard.h"

#include "ui/common/CapsuleBadge.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/common/ToggleSwitch.h"
#include "ui/onboarding/OnboardingColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 12;
constexpr int kIndicatorCardSpacing = 16;
constexpr int kIndicatorCardTitleSpacing = 6;
constexpr int kIndicatorCardTitlePixels = 14;
// The badge's word at the caption's size, the smallest the wizard sets.
constexpr int kCardBadgePadX = 6;
constexpr int kCardBadgePadY = 2;
constexpr double kIndicatorCardRadius = 10;
constexpr double kOnFill = 0.06;
constexpr double kOffFill = 0.5;
constexpr double kOnEdge = 0.3;
constexpr double kOffEdge = 0.15;
constexpr double kBadgeFill = 0.12;
}  // namespace

IndicatorCard::IndicatorCard(IndicatorPreview::Kind kind, const QString& title, const QString& description,
                             bool defaultOn, Clock& clock, QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    const int padding = TextStyles::scaled(kPadding);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(TextStyles::scaled(kIndicatorCardSpacing));
    m_preview = new IndicatorPreview(kind, clock, this);
    row->addWidget(m_preview, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(kIndicatorCardTitleSpacing);
    m_title = new TextLabel(title, TextStyle::body, QVColors::Tone::primary, this);
    m_title->setSystemFont(kIndicatorCardTitlePixels, QFont::DemiBold);
    titleRow->addWidget(m_title);
    if (defaultOn) {
        m_badge = new CapsuleBadge(QStringLiteral("Default"), QColor(), QColor(), TextStyles::font(TextStyle::caption2),
                                   this);
        m_badge->setPadding(TextStyles::scaled(kCardBadgePadX), TextStyles::scaled(kCardBadgePadY));
        OnboardingColors::followPalette(m_badge, [this] {
            const QColor secondary = QVColors::tone(QVColors::Tone::secondary, palette());
            m_badge->setColours(QVColors::withAlpha(secondary, kBadgeFill), secondary);
        });
        titleRow->addWidget(m_badge);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    texts->addWidget(new TextLabel(description, TextStyle::caption, QVColors::Tone::secondary, this));
    row->addLayout(texts, 1);

    m_switch = new ToggleSwitch(QString(), TextStyle::body, this);
    m_switch->setCheckable(true);
    m_switch->setAccessibleName(title);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        update();
        Q_EMIT toggled(on);
    });
}

QString IndicatorCard::title() const {
    return m_title->text();
}

bool IndicatorCard::showsDefaultBadge() const {
    return m_badge != nullptr;
}

QWidget* IndicatorCard::defaultBadge() const {
    return m_badge;
}

void IndicatorCard::setOn(bool on) {
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(on);
    update();
}

void IndicatorCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = m_switch->isChecked();
    const QColor accent = QVColors::accent(palette());
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(on ? QVColors::withAlpha(accent, kOnFill)
                        : QVColors::withAlpha(palette().color(QPalette::Base), kOffFill));
    painter.setPen(QPen(on ? QVColors::withAlpha(accent, kOnEdge)
                           : QVColors::withAlpha(QVColors::tone(QVColors::Tone::secondary, palette()), kOffEdge),
                        1));
    painter.drawRoundedRect(box, kIndicatorCardRadius, kIndicatorCardRadius);
}
