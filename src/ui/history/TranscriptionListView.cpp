#include "ui/history/TranscriptionListView.h"

#include "ui/history/TranscriptionListModel.h"

TranscriptionListView::TranscriptionListView(TranscriptionListModel* model, QWidget* parent)
    : QTreeView(parent), m_model(model) {
    setModel(model);
}

void TranscriptionListView::doItemsLayout() {
    m_model->setFetchingHeld(true);
    QTreeView::doItemsLayout();
    m_model->setFetchingHeld(false);
}
