#include "ui/history/TranscriptionListView.h"

#include "ui/history/TranscriptionListModel.h"

#include <QResizeEvent>

TranscriptionListView::TranscriptionListView(TranscriptionListModel* model, QWidget* parent)
    : QTreeView(parent), m_model(model) {
    setModel(model);
}

void TranscriptionListView::doItemsLayout() {
    m_model->setFetchingHeld(true);
    QTreeView::doItemsLayout();
    m_model->setFetchingHeld(false);
}

void TranscriptionListView::reveal(const QModelIndex& index) {
    m_revealing = index;
    if (isVisible()) {
        scrollTo(index);
    }
}

bool TranscriptionListView::viewportEvent(QEvent* event) {
    // The viewport, not the view: a scroll bar that comes or goes changes the rows' width too.
    if (event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width()) {
            scheduleDelayedItemsLayout();
        }
    }
    if (event->type() == QEvent::Paint) {
        m_revealing = QPersistentModelIndex();
    }
    const bool handled = QTreeView::viewportEvent(event);
    // Once drawn the list is the user's to scroll: a later resize leaves the offset alone.
    if (m_revealing.isValid() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        scrollTo(m_revealing);
    }
    return handled;
}
