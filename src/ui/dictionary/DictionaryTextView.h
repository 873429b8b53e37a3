#pragma once

#include <QString>
#include <QTextEdit>

#include <functional>

class QMenu;

// A text view whose context menu can send the selected words to the dictionary. It changes nothing
// but the menu: the standard items come first and, while the selection holds more than white space, a
// separator and "Add to Dictionary…" follow them. Choosing the item reads the selection again and hands
// it, trimmed, to onAddToDictionary (nothing happens without one).
class DictionaryTextView : public QTextEdit {
    Q_OBJECT

public:
    static QString addToDictionaryTitle() { return QStringLiteral("Add to Dictionary…"); }

    explicit DictionaryTextView(QWidget* parent = nullptr);

    std::function<void(const QString&)> onAddToDictionary;

    // The menu a right click at `position` (viewport coordinates) shows; the caller owns it.
    QMenu* menuForContext(const QPoint& position);
    // What "Add to Dictionary…" does.
    void addToDictionaryAction();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The selection as the user sees it (paragraph breaks as line breaks), trimmed of white space.
    QString trimmedSelection() const;
};
