#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QAbstractButton;

// The looks of the pages' buttons, as style sheets over Fusion: a bordered button, a prominent one
// filled with a tint, and a plain one that shows only its symbol. Each follows the palette it is
// applied with; call again after an appearance change. Without a palette, a form takes the palette around
// the button (its parent's, else the application's), never the style sheet's colours a button once
// styled holds in its own.
namespace ButtonStyle {

enum class Size { small, regular };

// `colour` as a style sheet writes it: "rgba(r, g, b, a)".
QString css(const QColor& colour);

// A button that cannot be pressed, whatever its look when it can: the control colours with a faded edge
// and faded words. A prominent button drops its tint too, for a faded accent still reads as the one to
// press, most of all on a dark window.
QColor disabledFill(const QPalette& palette);
QColor disabledEdge(const QPalette& palette);
QColor disabledText(const QPalette& palette);

// A bordered button in the control colours, its edge at 3:1 like every control's; `destructive` draws
// its label and symbol in red.
void bordered(QAbstractButton* button, Size size = Size::small, bool destructive = false);
// The same in the colours of `palette`.
void bordered(QAbstractButton* button, const QPalette& palette, Size size = Size::small, bool destructive = false);
// Filled with `tint`, white label. The label's room grows with the desktop's font, as every button's here.
void prominent(QAbstractButton* button, const QColor& tint, Size size = Size::small);
void prominent(QAbstractButton* button, const QPalette& palette, const QColor& tint, Size size = Size::small);
// The same with a white symbol before the label, at the label's size.
void prominent(QAbstractButton* button, const QColor& tint, Size size, const QString& symbol);
void prominent(QAbstractButton* button, const QPalette& palette, const QColor& tint, Size size, const QString& symbol);
// No border or fill; only the symbol (or label).
void plain(QAbstractButton* button);

}  // namespace ButtonStyle
