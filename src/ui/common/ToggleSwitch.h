#pragma once

#include "ui/common/KeyboardFocus.h"
#include "ui/common/TextStyle.h"

#include <QAbstractButton>

class QPainter;

// An on/off switch with its label: the label on the leading side, the switch at the trailing end of the
// row. A checkable button, so `toggled` reports the user's change, Space flips it when it has the focus,
// and a disabled switch is drawn as an outline and ignores clicks. The track takes the accent colour while
// on; in every state its track or edge stands out from the page at 3:1.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(const QString& text, TextStyle style = TextStyle::body, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The switch itself, in the widget's coordinates.
    QRect trackRect() const;

    // Draws a switch (track and knob, no label) in `track`, for painters of rows that are no widgets.
    static void paintSwitch(QPainter& painter, const QRect& track, bool isOn, bool isEnabled, const QPalette& palette);

    static constexpr int kLabelGap = 10;
    // The switch beside words of `font`: it grows with them (a larger desktop font), never below the design.
    // Every switch, a widget's or one a list draws in its rows, takes its size from here.
    static QSize trackSize(const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The design's switch, beside words of the design's body size.
    static constexpr int kTrackWidth = 30;
    static constexpr int kTrackHeight = 17;
    KeyboardFocus m_keyboardFocus;
};
