#pragma once

#include <QPaintDevice>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

// A paint device for a widget to render itself on that keeps no pixels, only the runs of words its widgets
// paint: what each says, the part of its line box (advance by ascent and descent) that shows in the widget
// (its painter's clip, the widget and its parents' bounds), and the widget that painted it. Words drawn fully
// clipped away, or so faint that nothing of them shows, are not kept. Words a widget draws into a pixmap of
// its own first (a graphics effect that works on a picture of its content) are not seen.
class PaintedTextRecorder : public QPaintDevice {
public:
    struct Run {
        QString text;
        QRectF box;                       // in the device's pixels, which are the root's
        const QWidget* widget = nullptr;  // whose painter drew it
    };

    // The words `root` and the visible widgets in it paint, each where it lands in `root`.
    static std::vector<Run> record(QWidget* root);

    // For `root` and the widgets in it; measures as `root` does (its dots per inch), at its size.
    explicit PaintedTextRecorder(const QWidget* root);
    ~PaintedTextRecorder() override;

    const std::vector<Run>& runs() const;
    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;

    const QWidget* m_root;
    std::unique_ptr<Engine> m_engine;
};
