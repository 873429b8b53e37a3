#include "ui/common/HairlineSplitter.h"

#include "ui/common/Appearance.h"

#include <QPainter>
#include <QSplitterHandle>

namespace {

// The splitter lays a handle out over its contents margins too, reaching into both panes; the handle
// paints only its one-pixel middle and keeps the whole width for the pointer.
class HairlineHandle : public QSplitterHandle {
public:
    HairlineHandle(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent) {
        const int m = HairlineSplitter::kGrabMargin;
        setContentsMargins(orientation == Qt::Horizontal ? QMargins(m, 0, m, 0) : QMargins(0, m, 0, m));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(contentsRect(), Appearance::separatorColor(palette()));
    }
    void resizeEvent(QResizeEvent* event) override {
        // What lies under the margins is the panes' own: the handle shows only its line there, but stays
        // above the panes so that the pointer finds it.
        setMask(QRegion(contentsRect()));
        raise();
        QSplitterHandle::resizeEvent(event);
    }
};

}  // namespace

HairlineSplitter::HairlineSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
    setHandleWidth(1);
    setChildrenCollapsible(false);
}

QSplitterHandle* HairlineSplitter::createHandle() {
    auto* handle = new HairlineHandle(orientation(), this);
    handle->setAttribute(Qt::WA_MouseNoMask);  // the mask limits the painting, not the pointer
    return handle;
}
