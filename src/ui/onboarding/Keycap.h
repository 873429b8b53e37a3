#pragma once

#include "hotkeys/HotkeyOption.h"

#include <QWidget>

// The chosen recording key drawn as a key of a keyboard, 88 × 88: its name ("Ctrl", "Alt + ⇧") in large
// rounded bold letters, made smaller when it would not fit, or a symbol for Fn and a custom shortcut.
class Keycap : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 88;
    static constexpr int kFontPixels = 38;

    explicit Keycap(QWidget* parent = nullptr);

    HotkeyOption option() const { return m_option; }
    void setOption(HotkeyOption option);
    // The letters on the key; empty for the custom shortcut's symbol.
    static QString capText(HotkeyOption option);
    // The font size the letters are drawn at, 38 unless that would not fit.
    int fittedPixels() const;

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HotkeyOption m_option = HotkeyOption::rightControl;
};
