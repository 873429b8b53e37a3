#pragma once

#include <QTreeView>

class TranscriptionListModel;

// The history's list of entries. A tree view lays its rows out again each time it is restyled, reparented
// or reset, and every such layout asked the model for another page: opening the page read four pages
// (1,600 rows, each measured) where the first one fills the list many times over. Here a layout reads
// nothing; more entries are read as the user scrolls to the end, or when the rows read do not fill the list.
//
// A row's height depends on the list's width (a text of one line at one width takes two at a narrower
// one), and a tree view keeps the heights it measured: a new width has the rows measured again.
//
// A row chosen by the program (not clicked) is scrolled into view; chosen before the list has its size,
// it is scrolled to as the list takes that size, up to the first time the list is drawn.
class TranscriptionListView : public QTreeView {
    Q_OBJECT

public:
    explicit TranscriptionListView(TranscriptionListModel* model, QWidget* parent = nullptr);

    void doItemsLayout() override;
    void reveal(const QModelIndex& index);

protected:
    bool viewportEvent(QEvent* event) override;

private:
    TranscriptionListModel* m_model;
    QPersistentModelIndex m_revealing;
};
