#pragma once

#include "ui/onboarding/ConfettiParticle.h"

#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <vector>

class AnimatedValue;
class Clock;

// A celebration laid over a page: 35 small coloured pieces start above the centre, then each falls to
// 350 pixels below it, drifting and spinning, and fades out, all within 2.4 s of the overlay first being
// shown. It plays once; a new celebration is a new view with new pieces. Clicks pass through it to the
// controls underneath, and it paints nothing behind its pieces.
class ConfettiView : public QWidget {
    Q_OBJECT

public:
    // A value drawn uniformly from the closed range [low, high].
    using UniformDraw = std::function<double(double low, double high)>;

    static constexpr int kParticleCount = 35;
    static constexpr double kFallSeconds = 2.0;
    static constexpr double kLongestDelaySeconds = 0.4;
    static constexpr double kEndY = 350;
    static constexpr double kStartOpacity = 0.8;
    static constexpr QSizeF kPieceSize{6, 10};
    static constexpr double kCornerRadius = 2;

    // Pieces drawn from the process's random generator.
    explicit ConfettiView(Clock& clock, QWidget* parent = nullptr);
    ConfettiView(Clock& clock, const UniformDraw& draw, QWidget* parent = nullptr);
    ~ConfettiView() override;

    // Each field from its range, in this order: start x −160…160, start y −300…−50, drift −40…40,
    // spin −360…360, scale 0.5…1, colour (blue, cyan, green, the accent or white), delay 0…0.4.
    static std::vector<ConfettiParticle> makeParticles(const UniformDraw& draw, const QPalette& palette);

    // Where a piece is at `secondsSinceLaunch` (before the launch: its start).
    struct Pose {
        QPointF centre;  // from the overlay's centre
        double rotation = 0;
        double opacity = kStartOpacity;
        QSizeF size;
    };
    static Pose pose(const ConfettiParticle& particle, double secondsSinceLaunch);

    const std::vector<ConfettiParticle>& particles() const { return m_particles; }
    bool isLaunched() const { return m_launched; }
    // Seconds since the launch, as the pieces are drawn now.
    double secondsSinceLaunch() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ConfettiParticle> m_particles;
    AnimatedValue* m_time;
    bool m_launched = false;
};
