#pragma once

#include <QWidget>

// A quiet rounded panel inside a card that groups rows (the three cue choices, the imported sounds):
// the control background, half see-through, and optionally a faint separator-coloured edge.
class InsetPanel : public QWidget {
    Q_OBJECT

public:
    InsetPanel(qreal cornerRadius, qreal fillOpacity, bool outlined, QWidget* parent = nullptr);

    // Sunk below the card in either appearance: where the control background is as light as a light
    // card, the panel takes the window's shade and a clear edge instead, as the dark Base is below a
    // dark card.
    void setSunk(bool sunk);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    qreal m_fillOpacity;
    bool m_outlined;
    bool m_sunk = false;
};
