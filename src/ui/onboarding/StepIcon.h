#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The large symbol at the top of a wizard step: a soft halo of the step's colour (a radial gradient),
// behind it a glow circle while the desktop allows animations, and the symbol in the colour fading to
// 70 % towards its lower right. Scale and opacity carry the page's entrance.
class StepIcon : public QWidget {
    Q_OBJECT

public:
    // Smaller than the design's 120 / 110 / 52: this desktop's fonts set the pages taller, and every page
    // must fit the wizard's frame.
    static constexpr int kSide = 88;
    static constexpr int kHalo = 80;
    static constexpr int kSymbol = 40;

    StepIcon(const QString& symbol, const QColor& colour, bool glow, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QColor colour() const { return m_colour; }
    void setSymbol(const QString& symbol, const QColor& colour);
    // 0…1 each; the glow's breath is `pulse` (0: 0.95, 1: 1.1 of its size).
    void setEntrance(double scale, double opacity);
    void setPulse(double pulse);

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_colour;
    bool m_glow;
    double m_scale = 1.0;
    double m_opacity = 1.0;
    double m_pulse = 0.0;
};
