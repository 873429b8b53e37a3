#pragma once

#include <QHash>
#include <QImage>
#include <QWidget>

class AnimatedValue;
class Clock;
class QPainterPath;

// The model step's countdown: the seconds left in large black digits filled from blue at the top to cyan
// at the bottom, glowing blue. While the wizard can be seen and the desktop wants animations, a new number
// rolls in from above as the old one rolls down and out, on a lively spring; otherwise it changes at once.
class CountdownNumber : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPixels = 72;

    CountdownNumber(Clock& clock, bool animates, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // How far the new number has rolled in (1: in place; the spring may pass it).
    double roll() const;
    bool isRolling() const;
    // The two ends of the fill, in this appearance.
    QColor topColour() const;
    QColor bottomColour() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintNumber(QPainter& painter, const QString& text, double shift, double opacity);
    // The number's glow, made once per number, colour and pixel ratio.
    const QImage& glowOf(const QString& text, const QPainterPath& shape, qreal ratio);

    QString m_text;
    QString m_previous;
    AnimatedValue* m_roll;
    bool m_animates;
    QHash<QString, QImage> m_glows;
};
