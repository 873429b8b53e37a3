#pragma once

#include <QPointer>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// The plate most panels of the pages sit on: a rounded, translucent plate with a faint sheen, a hairline
// border that turns accent-coloured when the card is the chosen one, and a soft shadow that deepens
// while the pointer is over the card, which then lifts by two pixels.
//
// Use it as any container: `auto* card = new Card(parent); auto* layout = new QVBoxLayout(card);`. The
// card's geometry is the plate; its shadow falls outside it, so the card is painted by its parent
// widget, under every sibling: leave a few pixels around cards and keep them in a plain container
// (one that paints no opaque background of its own in paintEvent). The lift is a paint offset of the
// plate and of the card's children; the page's layout never moves. At rest the card keeps the lift's
// two pixels above its content (the layout's own margins come on top), so the content can rise. A card
// that holds the keyboard's focus itself (a card takes no focus by Tab or click; its owner may give it)
// has a focus ring around its plate while the keyboard moved the focus last.
class Card : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool isSelected READ isSelected WRITE setSelected)
    Q_PROPERTY(bool isHovered READ isHovered WRITE setHovered)

public:
    static constexpr qreal kCornerRadius = 12.0;
    static constexpr qreal kBorderWidth = 1.0;
    static constexpr qreal kSelectedBorderWidth = 1.5;
    static constexpr qreal kLift = 2.0;
    // The spring that carries a hover change: response and damping of the motion.
    static constexpr double kSpringResponseSeconds = 0.3;
    static constexpr double kSpringDamping = 0.7;

    // The look of one state, for the painting and for tests.
    struct Look {
        qreal borderWidth;
        qreal shadowOpacity;
        qreal shadowBlur;
        qreal shadowOffset;  // downwards
        qreal lift;          // upwards
        bool accentBorder;
    };
    static Look look(bool isSelected, bool isHovered);

    // Draws a card's shadow, plate, sheen and border for `plate` (in the painter's coordinates), hovered
    // to the degree `hoverProgress` says (0 at rest, 1 hovered), for painters of rows that are no widgets.
    // A plate `onACard` (a row inside another card) is the card's own: only its shadow and border are drawn.
    // `controlEdge`: the border of a card that is itself a control, as a control's edge is drawn.
    static void paintPlate(QPainter& painter, const QRectF& plate, qreal hoverProgress, bool isSelected,
                           const QPalette& palette, qreal devicePixelRatio, bool onACard = false,
                           bool controlEdge = false);
    // How far a card's shadow reaches past its plate: the area to repaint around it.
    static constexpr int kShadowReach = 20;
    // How long the hover spring runs, and where it stands (0 to 1, passing 1 briefly) at a share of it.
    static constexpr int kSpringMilliseconds = 500;
    static qreal springCurve(qreal progress);

    explicit Card(QWidget* parent = nullptr);
    ~Card() override;

    bool isSelected() const { return m_selected; }
    // Switches the border at once, without the spring.
    void setSelected(bool selected);

    bool isHovered() const { return m_hovered; }
    // Animates the shadow and the lift with the spring.
    void setHovered(bool hovered);

    // A card that is itself a control (a tile to click among others) draws its border, while it is
    // enabled, in the edge colour of controls, which keeps 3:1 on every surface: the hairline of a card
    // that only holds things would leave the tile's extent to guesswork. Off by default.
    void setControlEdge(bool on);

    // On by default: the pointer entering and leaving the card sets isHovered. Off, the caller drives it.
    void setTracksHover(bool tracks);
    bool tracksHover() const { return m_tracksHover; }

    // How far the hover animation has come: 0 at rest, 1 hovered (a spring passes 1 briefly).
    qreal hoverProgress() const { return m_progress; }
    // Ends a running hover animation at its target.
    void finishAnimation();

    // The plate as drawn now, in the parent's coordinates.
    QRectF plateGeometry() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void watchParent();
    void paintInParent(QWidget* parent, const QRegion& region);
    // Whether `parent`, where the plate is painted, is a card or lies on one.
    static bool isOnACard(const QWidget* parent);
    void setProgress(qreal progress);
    void updateParent();
    qreal currentLift() const;

    bool m_selected = false;
    bool m_hovered = false;
    bool m_tracksHover = true;
    bool m_controlEdge = false;
    qreal m_progress = 0.0;
    qreal m_animationStart = 0.0;
    QPointer<QWidget> m_watchedParent;
    QVariantAnimation* m_animation;
};
