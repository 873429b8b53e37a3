#pragma once

#include <QString>

class QWidget;
class TextLabel;

// The type the dashboard's cards share.
namespace DashboardFonts {

// A card's figure: 28 pixels, bold, primary.
TextLabel* valueLabel(QWidget* parent);
// What a card's figure counts: 13 pixels, medium, secondary, up to two lines.
TextLabel* cardLabel(const QString& text, QWidget* parent);
// A small caption of a card: 11 pixels, medium, secondary.
TextLabel* caption(const QString& text, QWidget* parent);

}  // namespace DashboardFonts
