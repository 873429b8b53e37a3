#include "indicators/TrayGlyph.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::array<double, 8> kShapeBias{0.3, 0.5, 0.7, 0.9, 0.85, 0.65, 0.45, 0.3};
constexpr std::array<double, 8> kIdleShapeBias{0.25, 0.4, 0.55, 0.7, 0.65, 0.5, 0.35, 0.25};
constexpr std::array<double, 8> kPhases{0, 0.7, 1.4, 2.1, 2.8, 3.5, 4.2, 4.9};
constexpr double kSpan = TrayGlyph::kMaxHeight - TrayGlyph::kMinHeight;  // 13

// The resting hump stands at 42 to 65 % of the square; a live bar runs from about a quarter of it in
// silence to nearly its whole height.
constexpr double kIdleBase = 0.30;
constexpr double kIdleRange = 0.5;
constexpr double kActiveBase = 0.25;
constexpr double kActiveRange = 0.7;
// Room kept for the dot at full progress, halo included, in pixels of the 1× square.
constexpr int kDotRoom = 5;
// Below this progress the resting image is drawn; above it the dot shows.
constexpr double kRestThreshold = 0.01;
// The microphone gives way to the bars over the first half of the fade.
constexpr double kCrossFadeShare = 0.5;

// The microphone on the 1× square, in whole pixels: a capsule head, the U of its holder, a stem and a
// foot, all symmetric about the middle of the square (every side is even).
struct MicLayout {
    int headWidth;
    int headHeight;
    int headTop;
    int stroke;   // the holder, stem and foot
    int ringGap;  // between the head and the holder's arms
    int ringTop;  // where the arms begin
    int stemHeight;
    int footWidth;
};

MicLayout micLayout(int base) {
    if (base >= 32) {
        return {8, 14, 3, 2, 2, 10, 4, 12};
    }
    // 22 and 24: the same drawing, the 24 one a pixel lower.
    return {6, 10, base >= 24 ? 3 : 2, 2, 1, base >= 24 ? 8 : 7, 2, 8};
}

// Which pixels of the 1× square the microphone covers.
std::vector<bool> micMask(int base) {
    const MicLayout m = micLayout(base);
    std::vector<bool> mask(static_cast<std::size_t>(base * base), false);
    const auto set = [&](int x, int y, bool on = true) {
        if (x >= 0 && y >= 0 && x < base && y < base) {
            mask[static_cast<std::size_t>(y * base + x)] = on;
        }
    };
    const auto fill = [&](int left, int top, int width, int height) {
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                set(x, y);
            }
        }
    };
    const int centre = base / 2;
    // The head, its corners cut round: one pixel on a small head, a two-step curve on a large one.
    const int headLeft = centre - m.headWidth / 2;
    const int headBottom = m.headTop + m.headHeight - 1;
    fill(headLeft, m.headTop, m.headWidth, m.headHeight);
    const int cut = m.headWidth >= 8 ? 2 : 1;
    for (int step = 0; step < cut; ++step) {
        for (int x = 0; x < cut - step; ++x) {
            for (const int y : {m.headTop + step, headBottom - step}) {
                set(headLeft + x, y, false);
                set(headLeft + m.headWidth - 1 - x, y, false);
            }
        }
    }
    // The holder: two arms beside the head's lower half, joined under it, its outer corners cut.
    const int inner = m.headWidth / 2 + m.ringGap;
    const int ringBottom = headBottom + m.ringGap + 1;  // the first row of the joining stroke
    fill(centre - inner - m.stroke, m.ringTop, m.stroke, ringBottom - m.ringTop);
    fill(centre + inner, m.ringTop, m.stroke, ringBottom - m.ringTop);
    fill(centre - inner, ringBottom, 2 * inner, m.stroke);
    set(centre - inner - m.stroke, ringBottom - 1, false);
    set(centre + inner + m.stroke - 1, ringBottom - 1, false);
    for (int y = ringBottom; y < ringBottom + m.stroke - 1; ++y) {
        set(centre - inner - 1, y);
        set(centre + inner, y);
    }
    // The stem and the foot.
    const int stemTop = ringBottom + m.stroke;
    fill(centre - 1, stemTop, 2, m.stemHeight);
    fill(centre - m.footWidth / 2, stemTop + m.stemHeight, m.footWidth, m.stroke);
    // Centred on the square's height, whole pixels kept.
    const int top = m.headTop;
    const int bottom = stemTop + m.stemHeight + m.stroke;  // one past the foot
    const int shift = (base - bottom - top) / 2;
    if (shift > 0) {
        mask.erase(mask.end() - shift * base, mask.end());
        mask.insert(mask.begin(), static_cast<std::size_t>(shift * base), false);
    }
    return mask;
}

// The dot pulses down to 0.7 opacity: a lighter red than the window's keeps 3:1 there on a dark grey panel.
const QColor kRecordDot(0xff, 0x7a, 0x70);
const QColor kBarLow = QColor::fromRgbF(0.04F, 0.71F, 1.0F);
const QColor kBarMid = QColor::fromRgbF(0.2F, 0.85F, 0.4F);
const QColor kBarHigh = QColor::fromRgbF(1.0F, 0.6F, 0.0F);
const QColor kBarPeak = QColor::fromRgbF(1.0F, 0.23F, 0.19F);
// The purple of a transcription, lighter than the window's so that at its 0.7 opacity it still stands out
// at 3:1 from dark panels.
const QColor kTranscribing(0xb8, 0x98, 0xff);
// The live colours are all light: while a dictation runs the halo is dark whatever the scheme.
const QColor kActiveHalo(0x14, 0x14, 0x14);

// A bar's core height in whole pixels with the square's parity, so that it centres exactly.
int coreHeight(double share, const TrayGlyph::Geometry& g) {
    const int tallest = g.side - 2 * g.edge;
    int height = static_cast<int>(std::lround(share * g.side));
    if ((height - g.side) % 2 != 0) {
        ++height;
    }
    return std::clamp(height, 2, tallest);
}

}  // namespace

int TrayGlyph::Geometry::barsOrigin(double progress) const {
    const double room = (side - groupWidth()) * std::clamp(progress, 0.0, 1.0);
    return static_cast<int>(std::floor(room + (side - room - groupWidth()) / 2.0));
}

TrayGlyph::Geometry TrayGlyph::geometry(int side) {
    // The 1× layouts of 22, 24 and 32 pixels, doubled on high-density screens (44, 48, 64) so that both
    // look alike; whole pixels throughout, so that thin bars stay sharp.
    const int density = side >= 44 ? 2 : 1;
    const int base = side / density;
    Geometry g;
    g.side = side;
    g.edge = density;
    g.gap = density;
    g.barWidth = std::max(1, (base - 2 - (kBarCount - 1) - kDotRoom) / kBarCount) * density;
    g.dotArea = side - g.groupWidth();
    return g;
}

double TrayGlyph::idleShare(int index) {
    return kIdleBase + kIdleRange * kIdleShapeBias[static_cast<std::size_t>(index)];
}

double TrayGlyph::activeShare(double heightPoints) {
    return kActiveBase + kActiveRange * (heightPoints - kMinHeight) / kSpan;
}

double TrayGlyph::barHeight(int index, double time, double audioLevel, bool transcribing) {
    const double phase = kPhases[static_cast<std::size_t>(index)];
    if (transcribing) {
        return (0.35 + 0.15 * std::sin(2 * time + phase)) * kSpan + kMinHeight;
    }
    const double level = std::isnan(audioLevel) ? 0.0 : std::clamp(audioLevel, 0.0, 1.0);
    double bar = std::pow(level, 0.65);
    if (level > 0.08) {
        bar *= 0.75 + 0.25 * std::sin(8 * time + phase);
    }
    return std::max(bar * kShapeBias[static_cast<std::size_t>(index)], 0.05) * kSpan + kMinHeight;
}

QColor TrayGlyph::blendColor(const QColor& from, const QColor& to, double t) {
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto mix = [t](float x, float y) {
        return static_cast<float>(static_cast<double>(x) + t * static_cast<double>(y - x));
    };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), 1.0F);
}

QColor TrayGlyph::levelColor(double height) {
    const double o = (height - kMinHeight) / kSpan;
    if (o >= 1) {
        return kBarPeak;
    }
    if (o < 0) {
        return kBarLow;
    }
    if (o < 0.33) {
        return blendColor(kBarLow, kBarMid, o / 0.33);
    }
    if (o < 0.66) {
        return blendColor(kBarMid, kBarHigh, (o - 0.33) / 0.33);
    }
    return blendColor(kBarHigh, kBarPeak, (o - 0.66) / 0.34);
}

QColor TrayGlyph::restingColor(bool dark) {
    return dark ? QColor(0xeb, 0xeb, 0xeb) : QColor(0x26, 0x26, 0x26);
}

QColor TrayGlyph::restingHalo(bool dark) {
    return dark ? kActiveHalo : QColor(0xf5, 0xf5, 0xf5);
}

QImage TrayGlyph::microphone(int side, const QColor& colour, const QColor& halo) {
    const int density = side >= 44 ? 2 : 1;
    const int base = side / density;
    const std::vector<bool> mask = micMask(base);
    const auto covered = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < base && y < base && mask[static_cast<std::size_t>(y * base + x)];
    };
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The halo: every pixel next to the drawing, diagonals included, then the drawing over it.
    for (int y = 0; y < base; ++y) {
        for (int x = 0; x < base; ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    near = covered(x + dx, y + dy);
                }
            }
            if (near) {
                painter.fillRect(x * density, y * density, density, density, covered(x, y) ? colour : halo);
            }
        }
    }
    return image;
}

QImage TrayGlyph::draw(const TrayFrame& frame, int side) {
    const double p = std::clamp(frame.progress, 0.0, 1.0);
    // The microphone only where it shows: a recording redraws the meter many times a second.
    const auto resting = [&] { return microphone(side, restingColor(frame.dark), restingHalo(frame.dark)); };
    if (p < kRestThreshold) {
        return resting();
    }
    const double bars = std::min(1.0, p / kCrossFadeShare);
    QImage image = drawMeter(frame, side);
    if (bars < 1.0) {
        QImage mixed(side, side, QImage::Format_ARGB32_Premultiplied);
        mixed.fill(Qt::transparent);
        QPainter painter(&mixed);
        painter.setOpacity(1.0 - bars);
        painter.drawImage(0, 0, resting());
        painter.setOpacity(bars);
        painter.drawImage(0, 0, image);
        painter.end();
        image = mixed;
    }
    return image;
}

QImage TrayGlyph::drawMeter(const TrayFrame& frame, int side) {
    const Geometry g = geometry(side);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    const double p = std::clamp(frame.progress, 0.0, 1.0);
    const bool resting = p < kRestThreshold;
    const QColor halo = resting ? restingHalo(frame.dark) : blendColor(restingHalo(frame.dark), kActiveHalo, p);

    std::array<QRect, kBarCount> cores;
    const int x0 = g.barsOrigin(p) + g.edge;
    for (int i = 0; i < kBarCount; ++i) {
        const double activeH = barHeight(i, frame.time, frame.level, frame.transcribing);
        const double share = idleShare(i) + p * (activeShare(activeH) - idleShare(i));
        const int height = coreHeight(share, g);
        cores[static_cast<std::size_t>(i)] =
            QRect(x0 + i * (g.barWidth + g.gap), (side - height) / 2, g.barWidth, height);
    }
    // Every halo first: where two meet in a gap they make one edge, and none covers a neighbour's core.
    for (const QRect& core : cores) {
        painter.fillRect(core.adjusted(-g.edge, -g.edge, g.edge, g.edge), halo);
    }
    for (int i = 0; i < kBarCount; ++i) {
        const double activeH = barHeight(i, frame.time, frame.level, frame.transcribing);
        const QColor target = frame.transcribing ? kTranscribing : levelColor(activeH);
        painter.fillRect(cores[static_cast<std::size_t>(i)],
                         resting ? restingColor(frame.dark) : blendColor(restingColor(frame.dark), target, p));
    }

    if (!resting) {
        // The dot and its halo fade and pulse together, as one piece laid over the square.
        const double full = g.dotArea - 2 * g.edge;
        const double diameter = full * std::min(2 * p, 1.0);
        // Whole by half the change, as its size is: a dot half faded on a dark panel is a smudge, not a mark.
        const double shown = std::min(2 * p, 1.0);
        const double alpha = frame.transcribing ? 0.7 * shown : (0.7 + 0.3 * std::sin(3 * frame.time)) * shown;
        QImage dot(side, side, QImage::Format_ARGB32_Premultiplied);
        dot.fill(Qt::transparent);
        {
            QPainter layer(&dot);
            layer.setRenderHint(QPainter::Antialiasing);
            layer.setPen(Qt::NoPen);
            const QPointF centre(g.dotArea / 2.0, side / 2.0);
            const double outer = diameter / 2 + g.edge;
            layer.setBrush(halo);
            layer.drawEllipse(centre, outer, outer);
            layer.setBrush(frame.transcribing ? kTranscribing : kRecordDot);
            layer.drawEllipse(centre, diameter / 2, diameter / 2);
        }
        painter.setOpacity(std::clamp(alpha, 0.0, 1.0));
        painter.drawImage(0, 0, dot);
    }
    return image;
}

QIcon TrayGlyph::icon(const TrayFrame& frame) {
    QIcon icon;
    for (const int side : kSides) {
        icon.addPixmap(QPixmap::fromImage(draw(frame, side)));
    }
    return icon;
}
