#include "ui/dictionary/ShortcutListView.h"

#include "ui/dictionary/ReplacementListModel.h"
#include "ui/dictionary/ShortcutRowDelegate.h"

ShortcutListView::ShortcutListView(QWidget* parent) : ActionListView(parent), m_model(new ReplacementListModel(this)) {
    setModel(m_model);
    setItemDelegate(new ShortcutRowDelegate(this));
    // Rows wrap their text to the list's width: a new width lays them out again.
    setResizeMode(QListView::Adjust);
}

QRect ShortcutListView::deleteRect(int row) const {
    return ShortcutRowDelegate::deleteRect(visualRect(m_model->index(row)));
}

int ShortcutListView::controlAt(const QPoint& point, int& row) const {
    const QModelIndex index = indexAt(point);
    row = index.isValid() ? index.row() : -1;
    return index.isValid() && ShortcutRowDelegate::deleteRect(visualRect(index)).contains(point) ? 1 : 0;
}

void ShortcutListView::activate(int, int row) {
    if (WordReplacement* rule = m_model->ruleAt(row)) {
        Q_EMIT deleteRequested(rule);
    }
}

int ShortcutListView::controlForKey(int key, int) const {
    return key == Qt::Key_Delete ? 1 : 0;
}

QVariant ShortcutListView::rowIdentity(int row) const {
    return m_model->identityAt(row);
}
