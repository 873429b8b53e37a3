#include "ui/common/PaintedTextRecorder.h"

#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

namespace {

// Below this share of its colour a run is on its way in or out of a fade: nothing of it is read.
constexpr qreal kUnseenOpacity = 0.05;

}  // namespace

// Keeps the runs of words and draws nothing else. It claims every feature, so that the painter hands it each
// run as text with the painter's transform, rather than breaking transformed or translucent words into shapes
// it would fill here.
//
// A run is placed from the widget that paints it: its painter's own transform, then the widget's place in the
// root, and it shows as far as the widget and its parents let it. The transform the painter hands a device is
// no guide: a widget under a graphics effect is painted through the effect's painter, whose place already
// holds the widget's, and counted from the device it lands twice as far in.
class PaintedTextRecorder::Engine final : public QPaintEngine {
public:
    explicit Engine(const QWidget* root) : QPaintEngine(QPaintEngine::AllFeatures), m_root(root) {}

    std::vector<Run> runs;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QPainter* painter = this->painter();
        const QString text = item.text();
        if (painter == nullptr || text.trimmed().isEmpty() || painter->pen().style() == Qt::NoPen ||
            painter->opacity() * static_cast<qreal>(painter->pen().color().alphaF()) < kUnseenOpacity) {
            return;
        }
        const QPaintDevice* device = painter->device();
        const QWidget* widget =
            device != nullptr && device->devType() == QInternal::Widget ? static_cast<const QWidget*>(device) : nullptr;
        if (widget != m_root && (widget == nullptr || !m_root->isAncestorOf(widget))) {
            return;  // not one of the root's own widgets
        }
        const QPoint place = widget->mapTo(m_root, QPoint());
        const QTransform toRoot = painter->combinedTransform() * QTransform::fromTranslate(place.x(), place.y());
        QRectF box =
            toRoot.mapRect(QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        if (painter->hasClipping()) {
            box = box.intersected(toRoot.mapRect(painter->clipBoundingRect()));
        }
        box = box.intersected(shownPart(widget));
        if (box.isEmpty()) {
            return;
        }
        runs.push_back({text, box, widget});
    }

    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}

private:
    // The part of `widget` that it and its parents up to the root let show, in the root.
    QRectF shownPart(const QWidget* widget) const {
        QRect shown(widget->mapTo(m_root, QPoint()), widget->size());
        for (const QWidget* parent = widget->parentWidget(); parent != nullptr && widget != m_root;
             parent = parent->parentWidget()) {
            shown = shown.intersected(QRect(parent->mapTo(m_root, QPoint()), parent->size()));
            if (parent == m_root) {
                break;
            }
        }
        return QRectF(shown);
    }

    const QWidget* m_root;
};

PaintedTextRecorder::PaintedTextRecorder(const QWidget* root)
    : m_root(root), m_engine(std::make_unique<Engine>(root)) {}

PaintedTextRecorder::~PaintedTextRecorder() = default;

std::vector<PaintedTextRecorder::Run> PaintedTextRecorder::record(QWidget* root) {
    PaintedTextRecorder recorder(root);
    root->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return recorder.runs();
}

const std::vector<PaintedTextRecorder::Run>& PaintedTextRecorder::runs() const {
    return m_engine->runs;
}

QPaintEngine* PaintedTextRecorder::paintEngine() const {
    return m_engine.get();
}

int PaintedTextRecorder::metric(PaintDeviceMetric metric) const {
    // Fonts are laid out as on the screen the widgets measured themselves for, one device pixel to a logical
    // one.
    switch (metric) {
    case PdmWidth:
        return m_root->width();
    case PdmHeight:
        return m_root->height();
    case PdmWidthMM:
        return m_root->widthMM();
    case PdmHeightMM:
        return m_root->heightMM();
    case PdmNumColors:
        return m_root->colorCount();
    case PdmDepth:
        return m_root->depth();
    case PdmDpiX:
        return m_root->logicalDpiX();
    case PdmDpiY:
        return m_root->logicalDpiY();
    case PdmPhysicalDpiX:
        return m_root->physicalDpiX();
    case PdmPhysicalDpiY:
        return m_root->physicalDpiY();
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}
