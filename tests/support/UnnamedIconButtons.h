#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

// The buttons of `root` on screen that show a symbol and no words yet lack a tooltip or an accessible name:
// someone who cannot tell what the symbol means, or who hears the page read aloud, learns nothing of what
// they do. Each is named by its class, its object name and whichever of the two it has.
inline QStringList unnamedIconButtons(const QWidget& root) {
    QStringList found;
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&root) || !button->text().trimmed().isEmpty()) {
            continue;
        }
        if (button->toolTip().trimmed().isEmpty() || button->accessibleName().trimmed().isEmpty()) {
            found << QStringLiteral("%1 \u201C%2\u201D (tooltip \u201C%3\u201D, accessible name \u201C%4\u201D)")
                         .arg(QString::fromLatin1(button->metaObject()->className()), button->objectName(),
                              button->toolTip(), button->accessibleName());
        }
    }
    return found;
}
