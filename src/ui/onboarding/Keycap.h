#pragma once

#include "hotkeys/HotkeyOption.h"

#include <QWidget>

class AnimatedValue;
class Clock;
class QPainter;

// The chosen recording key drawn as a key of a keyboard, 88 high at the design's text size (it grows with
// the font): the key's name as the menu names it, the side small above the key's word ("Right" over
// "Control") in large bold letters, the key as wide as the widest of those words needs; a combination on
// one line on a key as wide as it needs; "Fn" with a globe; for a custom shortcut a keyboard symbol (the
// shortcut itself is named elsewhere). While shown, and when the desktop wants animations, a new key
// cross-fades with the old one.
class Keycap : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 88;
    static constexpr int kKeyPixels = 26;
    static constexpr int kSidePixels = 13;
    // Short enough that picking keys one after another never waits on the key.
    static constexpr double kCrossFadeSeconds = 0.2;

    Keycap(Clock& clock, bool animates, QWidget* parent = nullptr);

    HotkeyOption option() const { return m_option; }
    void setOption(HotkeyOption option);
    // What the desktop bound in place of the chosen key ("Ctrl+Alt+D"), drawn instead of it on a key made
    // as wide as the words need; empty: the chosen key.
    QString boundText() const { return m_boundText; }
    void setBoundText(const QString& text);
    // The words on the key: the side ("Right", or empty) over the key's own word or words; both empty for
    // the custom shortcut's symbol. Read together they are the menu's name for the key.
    struct Legend {
        QString side;
        QString key;
    };
    static Legend legend(HotkeyOption option);

    // How far the new key has come in (1: only it shows), and whether it is still coming.
    double crossFade() const;
    bool isFading() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void paintContent(QPainter& painter, const QRectF& key, HotkeyOption option, double opacity) const;
    void fitSize();

    HotkeyOption m_option = HotkeyOption::rightControl;
    HotkeyOption m_previous = HotkeyOption::rightControl;
    QString m_boundText;
    AnimatedValue* m_fade;
    bool m_animates;
};
