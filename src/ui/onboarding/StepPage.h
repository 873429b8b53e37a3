#pragma once

#include "ui/onboarding/OnboardingModel.h"

#include <QString>
#include <QWidget>

class GradientHeadline;
class QVBoxLayout;
class StepIcon;
class SuccessBadge;
class TextLabel;

// One page of the wizard: a centred column, 48 pixels in from either side, of the step icon, the
// headline, an explanation and the page's own action area. Pages redraw from the wizard's state each
// time it changes (refresh()); the entrance fades the explanation and the action area in after the icon
// and the headline.
class StepPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSideMargin = 48;

    StepPage(OnboardingModel& model, int spacing, QWidget* parent = nullptr);

    StepIcon* icon() const { return m_icon; }
    GradientHeadline* headline() const { return m_headline; }
    TextLabel* body() const { return m_body; }

    // The staged entrance, each 0…1 (1: as shown at rest).
    void setEntrance(double iconScale, double iconOpacity, double headline, double body, double action);
    // The glow behind the icon breathes with this (0…1).
    void setPulse(double pulse);
    // Whether a motion of the page's own (not the wizard's entrance) is under way.
    virtual bool isMoving() const;
    // The wizard slides pages in and out through an effect on the whole page, and an effect inside another
    // paints with a second painter on the outer one's picture: a motion of the page's own that draws through
    // an effect waits until the page has arrived (at once when it does not slide) and ends as it leaves.
    // A page leaving shows its staged parts whole: their fade-in drew through effects of their own.
    virtual void arrived() {}
    virtual void leaving();

protected:
    OnboardingModel& model() const { return m_model; }
    QVBoxLayout* column() const { return m_column; }

    // The icon and the headline; the icon in `hue`'s shade of the appearance shown.
    void addHeader(const QString& symbol, OnboardingModel::StepHue hue, const QString& headline);
    void setIconSymbol(const QString& symbol, OnboardingModel::StepHue hue);
    // The explanation: centred lines in the secondary tone. Markup (<b>) only in the texts given here.
    TextLabel* addBody(const QString& richText, int pixels = 13);
    // In from either side of the page (48 unless a page says otherwise).
    void setSideMargin(int margin);
    // Widgets faded in with the headline, with the explanation, with the action area: a page without the
    // usual icon and headline (the welcome) stages its own parts.
    void addHeadlineWidget(QWidget* widget);
    void addBodyWidget(QWidget* widget);
    void addActionWidget(QWidget* widget);
    // The green confirmation of the page's task, centred in the column; hidden until shown.
    SuccessBadge* addSuccessBadge(const QString& text);

    // Shows the state of the wizard; called on every change of it.
    virtual void refresh() {}

private:
    OnboardingModel& m_model;
    QVBoxLayout* m_column;
    StepIcon* m_icon = nullptr;
    OnboardingModel::StepHue m_iconHue = OnboardingModel::StepHue::accent;
    GradientHeadline* m_headline = nullptr;
    TextLabel* m_body = nullptr;
    QList<QWidget*> m_headlineWidgets;
    QList<QWidget*> m_bodyWidgets;
    QList<QWidget*> m_actionWidgets;
    QList<SuccessBadge*> m_badges;
};
