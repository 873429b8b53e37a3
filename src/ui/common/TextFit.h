#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Whether every text a window shows fits where it is drawn: a label given less width or height than its
// words take (cut mid-word, a line lost, a wrapped paragraph squeezed into one line), a button or box too
// narrow for its word, a combo box cutting its choice, two texts drawn over each other (two widgets' words, or
// two runs of words one widget paints itself, as a header with its title and an action at its end), a text
// pushed out of its parent. A label set to elide (a one-line preview, a file name) is cut by design and not
// counted.
//
// A widget that draws its own words tells whether they fit through the dynamic property kFitsProperty
// (a bool): false is a problem, with kProblemProperty (a string) saying which words, when it has one.
namespace TextFit {

inline constexpr const char* kFitsProperty = "textFits";
inline constexpr const char* kProblemProperty = "textFitProblem";

// One line per problem under `root` (widgets hidden under it are not looked at), each naming the widget
// by its path of object or class names and what does not fit. Empty when everything fits. Lay `root` out
// (show it, let its layouts settle) first.
QStringList problems(QWidget* root);

// The path by which `problems` names `widget` under `root`.
QString pathOf(const QWidget* widget, const QWidget* root);

}  // namespace TextFit
