#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;

// The looks of the pages' buttons, as style sheets over Fusion: a bordered button, a prominent one
// filled with a tint, and a plain one that shows only its symbol. Each follows the palette it is
// applied with; call again after an appearance change.
namespace ButtonStyle {

enum class Size { small, regular };

// `colour` as a style sheet writes it: "rgba(r, g, b, a)".
QString css(const QColor& colour);

// A bordered button in the control colours, its edge at 3:1 like every control's; `destructive` draws
// its label and symbol in red.
void bordered(QAbstractButton* button, Size size = Size::small, bool destructive = false);
// Filled with `tint`, white label.
void prominent(QAbstractButton* button, const QColor& tint, Size size = Size::small);
// The same with a white symbol before the label, at the label's size.
void prominent(QAbstractButton* button, const QColor& tint, Size size, const QString& symbol);
// No border or fill; only the symbol (or label).
void plain(QAbstractButton* button);

}  // namespace ButtonStyle
