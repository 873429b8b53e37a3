#pragma once

#include "ui/common/Card.h"

class QVBoxLayout;

// The frame every cell of the dashboard's grid shares: a card at least the grid's height whose content
// column is inset 16 pixels, and which lifts while the pointer is over it. A card whose content needs more
// (a tile, a large figure and two lines of text at a larger desktop font) grows, and the grid's row with
// it. The column sits in the middle of the card, or fills it when its content is to take whatever room
// there is (a meter, a chart).
class DashboardCard : public Card {
    Q_OBJECT

public:
    // The least height; the row of the grid is as tall as its tallest card.
    static constexpr int kHeight = 130;
    static constexpr int kPadding = 16;

    enum class Fit { centred, filled };

    // `hoverKey` names the card in the page's hover state ("Total Transcriptions", "Chart").
    DashboardCard(const QString& hoverKey, int spacing, Fit fit, QWidget* parent = nullptr);

    QString hoverKey() const { return m_hoverKey; }
    // The content column; its widgets are leading-aligned unless added with an alignment.
    QVBoxLayout* content() const { return m_content; }

private:
    QString m_hoverKey;
    QVBoxLayout* m_content;
};
