#pragma once

#include <QImage>
#include <QWidget>

class Clock;

// A still picture of one recording indicator on the indicators step, drawn by the indicator's own code as
// it looks while a dictation records: the floating recorder's black pill with its red dot and level
// bars; the tray's image as the live meter at the end of a panel; the top strip's black bar hanging from
// the top edge of a small screen, its time and bars on either wing.
class IndicatorPreview : public QWidget {
    Q_OBJECT

public:
    enum class Kind { floatingPill, trayIcon, topStrip };

    static constexpr int kWidth = 104;
    static constexpr int kHeight = 30;

    IndicatorPreview(Kind kind, Clock& clock, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The indicator's own picture, at the screen's pixel density; drawn once and again only when the
    // appearance or the density changes.
    QImage picture(double scale);

    Kind m_kind;
    Clock& m_clock;
    QImage m_picture;
};
