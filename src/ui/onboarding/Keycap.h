#pragma once

#include "hotkeys/HotkeyOption.h"

#include <QWidget>

class AnimatedValue;
class Clock;
class QPainter;

// The chosen recording key drawn as a key of a keyboard, 88 × 88: its name ("Ctrl", "Alt + ⇧") in large
// rounded bold letters, made smaller when it would not fit, or a symbol for Fn and, for a custom shortcut,
// the command key's symbol in a square (the shortcut itself is named elsewhere).
// While shown, and when the desktop wants animations, a new key cross-fades with the old one.
class Keycap : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 88;
    static constexpr int kFontPixels = 38;
    // Short enough that picking keys one after another never waits on the key.
    static constexpr double kCrossFadeSeconds = 0.2;

    Keycap(Clock& clock, bool animates, QWidget* parent = nullptr);

    HotkeyOption option() const { return m_option; }
    void setOption(HotkeyOption option);
    // What the desktop bound in place of the chosen key ("Ctrl+Alt+D"), drawn instead of it on a key made
    // as wide as the words need; empty: the chosen key.
    QString boundText() const { return m_boundText; }
    void setBoundText(const QString& text);
    // The letters on the key; empty for the custom shortcut's symbol.
    static QString capText(HotkeyOption option);
    // The font size the letters are drawn at, 38 unless that would not fit.
    int fittedPixels() const { return fittedPixels(m_option); }
    static int fittedPixels(HotkeyOption option);

    // How far the new key has come in (1: only it shows), and whether it is still coming.
    double crossFade() const;
    bool isFading() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void paintContent(QPainter& painter, const QRectF& key, HotkeyOption option, double opacity) const;

    HotkeyOption m_option = HotkeyOption::rightControl;
    HotkeyOption m_previous = HotkeyOption::rightControl;
    QString m_boundText;
    AnimatedValue* m_fade;
    bool m_animates;
};
