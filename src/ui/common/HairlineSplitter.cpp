#include "ui/common/HairlineSplitter.h"

#include "ui/common/Appearance.h"

#include <QMouseEvent>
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
        setAttribute(Qt::WA_MouseNoMask);  // the mask limits the painting, not the pointer
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(contentsRect(), Appearance::separatorColor(palette()));
    }
    void resizeEvent(QResizeEvent* event) override {
        // What lies under the margins is the panes' own: the handle shows only its line there, but stays
        // above the panes so that the pointer finds it. QSplitterHandle's own handling of a one-pixel
        // handle would narrow the margins to 2 pixels: it is left out.
        setMask(QRegion(contentsRect()));
        raise();
        QWidget::resizeEvent(event);
    }
    // QSplitterHandle measures a drag from the handle's outer edge, so a drag would first jump the line
    // by the margin; it is measured from the line here.
    void mousePressEvent(QMouseEvent* event) override {
        m_pressOffset = pick(event->position().toPoint()) - pick(contentsRect().topLeft());
        QSplitterHandle::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!opaqueResize() || !(event->buttons() & Qt::LeftButton)) {
            QSplitterHandle::mouseMoveEvent(event);
            return;
        }
        moveSplitter(pick(parentWidget()->mapFromGlobal(event->globalPosition().toPoint())) - m_pressOffset);
    }

private:
    int pick(QPoint point) const { return orientation() == Qt::Horizontal ? point.x() : point.y(); }

    int m_pressOffset = 0;
};

}  // namespace

HairlineSplitter::HairlineSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
    setHandleWidth(1);
    setChildrenCollapsible(false);
}

QSplitterHandle* HairlineSplitter::createHandle() {
    return new HairlineHandle(orientation(), this);
}
