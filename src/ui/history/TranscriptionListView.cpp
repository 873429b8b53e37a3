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

bool TranscriptionListView::viewportEvent(QEvent* event) {
    // The viewport, not the view: a scroll bar that comes or goes changes the rows' width too.
    if (event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width()) {
            scheduleDelayedItemsLayout();
        }
    }
    return QTreeView::viewportEvent(event);
}
