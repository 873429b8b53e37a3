#pragma once

#include <QWidget>

// A still drawing of one recording indicator on the indicators step: the floating pill with its red dot
// and bars, the tray's waveform at the right of a strip, or the top strip with its bar at the middle of
// the screen's top edge.
class IndicatorPreview : public QWidget {
    Q_OBJECT

public:
    enum class Kind { floatingPill, trayIcon, topStrip };

    explicit IndicatorPreview(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
};
