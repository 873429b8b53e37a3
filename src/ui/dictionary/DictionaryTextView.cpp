#include "ui/dictionary/DictionaryTextView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextCursor>

DictionaryTextView::DictionaryTextView(QWidget* parent) : QTextEdit(parent) {}

QMenu* DictionaryTextView::menuForContext(const QPoint& position) {
    QMenu* menu = createStandardContextMenu(position);
    if (menu == nullptr) {
        menu = new QMenu(this);
    }
    if (textCursor().hasSelection() && !trimmedSelection().isEmpty()) {
        menu->addSeparator();
        menu->addAction(addToDictionaryTitle(), this, &DictionaryTextView::addToDictionaryAction);
    }
    return menu;
}

void DictionaryTextView::addToDictionaryAction() {
    const QString word = trimmedSelection();
    if (!word.isEmpty() && onAddToDictionary) {
        onAddToDictionary(word);
    }
}

void DictionaryTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = menuForContext(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QString DictionaryTextView::trimmedSelection() const {
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, u'\n');
    selected.replace(QChar::LineSeparator, u'\n');
    return selected.trimmed();
}
