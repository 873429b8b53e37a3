#include "ui/onboarding/StepPage.h"

#include "ui/common/TextLabel.h"
#include "ui/onboarding/GradientHeadline.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/StepIcon.h"
#include "ui/onboarding/SuccessBadge.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void setWidgetOpacity(QWidget* widget, double opacity) {
    if (widget == nullptr) {
        return;
    }
    // At rest no effect is left behind: an effect draws its widget through an offscreen buffer.
    if (opacity >= 1.0) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

}  // namespace

StepPage::StepPage(OnboardingModel& model, int spacing, QWidget* parent)
    : QWidget(parent), m_model(model), m_column(new QVBoxLayout) {
    // The column keeps its spacing and sits in the middle of the room the wizard gives the page.
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    outer->addStretch(1);
    outer->addLayout(m_column);
    outer->addStretch(1);
    m_column->setSpacing(spacing);
    connect(&model, &OnboardingModel::changed, this, [this] { refresh(); });
}

void StepPage::addHeader(const QString& symbol, OnboardingModel::StepHue hue, const QString& headline) {
    m_iconHue = hue;
    m_icon = new StepIcon(symbol, OnboardingColors::text(hue, palette()), m_model.animates(), this);
    OnboardingColors::followPalette(
        m_icon, [this] { m_icon->setSymbol(m_icon->symbol(), OnboardingColors::text(m_iconHue, palette())); });
    m_column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_headline = new GradientHeadline(headline, this);
    m_column->addWidget(m_headline);
}

TextLabel* StepPage::addBody(const QString& richText, int pixels) {
    m_body = new TextLabel(QString(), TextStyle::body, QVColors::Tone::secondary, this);
    m_body->setTextFormat(Qt::RichText);
    m_body->setSystemFont(pixels);
    m_body->setText(richText);
    m_body->setAlignment(Qt::AlignCenter);
    m_body->setWordWrap(true);
    m_column->addWidget(m_body);
    return m_body;
}

void StepPage::addHeadlineWidget(QWidget* widget) {
    m_headlineWidgets.append(widget);
}

void StepPage::addBodyWidget(QWidget* widget) {
    m_bodyWidgets.append(widget);
}

void StepPage::addActionWidget(QWidget* widget) {
    m_actionWidgets.append(widget);
}

SuccessBadge* StepPage::addSuccessBadge(const QString& text) {
    auto* badge = new SuccessBadge(text, m_model.services().clock, m_model.animates(), this);
    badge->hide();
    m_column->addWidget(badge, 0, Qt::AlignHCenter);
    m_badges.append(badge);
    return badge;
}

bool StepPage::isMoving() const {
    return std::any_of(m_badges.begin(), m_badges.end(), [](const SuccessBadge* badge) { return badge->isMoving(); });
}

void StepPage::setEntrance(double iconScale, double iconOpacity, double headline, double body, double action) {
    if (m_icon != nullptr) {
        m_icon->setEntrance(iconScale, iconOpacity);
    }
    if (m_headline != nullptr) {
        m_headline->setOpacity(headline);
    }
    setWidgetOpacity(m_body, body);
    for (QWidget* widget : m_headlineWidgets) {
        setWidgetOpacity(widget, headline);
    }
    for (QWidget* widget : m_bodyWidgets) {
        setWidgetOpacity(widget, body);
    }
    for (QWidget* widget : m_actionWidgets) {
        setWidgetOpacity(widget, action);
    }
}

void StepPage::leaving() {
    setWidgetOpacity(m_body, 1.0);
    for (const QList<QWidget*>* staged : {&m_headlineWidgets, &m_bodyWidgets, &m_actionWidgets}) {
        for (QWidget* widget : *staged) {
            setWidgetOpacity(widget, 1.0);
        }
    }
}

void StepPage::setIconSymbol(const QString& symbol, OnboardingModel::StepHue hue) {
    m_iconHue = hue;
    m_icon->setSymbol(symbol, OnboardingColors::text(hue, palette()));
}

void StepPage::setPulse(double pulse) {
    if (m_icon != nullptr) {
        m_icon->setPulse(pulse);
    }
}

void StepPage::setSideMargin(int margin) {
    layout()->setContentsMargins(margin, 0, margin, 0);
}
