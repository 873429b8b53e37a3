#pragma once

#include "core/NotificationType.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <optional>

// The toast's content: the kind's symbol in its colour and the whole message in white on a dark rounded
// panel, centred vertically in its place, with room around that place for the panel's soft shadow (the
// window is larger than the place by kShadowMargin on every side). The place is 420 × 48 at the design's
// text size; a larger desktop font widens it by the font's scale, and a message that needs more than two
// lines makes it taller: a failure's cause, a folder's path, reads to its end at every font size. Only a
// screen too small for the whole message cuts it.
class AppToastView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kSize{420, 48};
    // Room for the shadow (radius 10, 3 down) to fade out within the window.
    static constexpr int kShadowMargin = 16;
    static constexpr QSize kWindowSize{kSize.width() + 2 * kShadowMargin, kSize.height() + 2 * kShadowMargin};
    static constexpr double kPaddingX = 14;
    static constexpr double kPaddingY = 9;
    static constexpr double kSpacing = 9;
    static constexpr double kCornerRadius = 12;
    static constexpr int kSymbolPixels = 14;
    static constexpr int kMessagePixels = 12;

    AppToastView(const QString& message, NotificationType type, QWidget* parent = nullptr);

    struct Look {
        QString symbol;
        QColor color;
    };
    // The window's size: the place and the shadow's margin around it.
    QSize sizeHint() const override;
    // The place `message` takes within `room` (the most the screen gives; none: no limit): 420 wide at the
    // design size, wider by a larger font's scale, narrower on a screen narrower than that; 48 high, or as
    // tall as its lines need.
    static QSize placeSize(const QString& message, std::optional<QSize> room = std::nullopt);
    // Whether the message shows whole (not cut with an ellipsis).
    bool showsWholeMessage() const;

    static Look look(NotificationType type);

    QString message() const { return m_message; }
    NotificationType type() const { return m_type; }

    // The message as drawn: wrapped between words, a word that fits a line never split (a word longer
    // than a line, such as a path, after one of its "/" or else anywhere), as many lines as the place
    // holds, the last cut with an ellipsis only when more remains.
    QStringList lines() const { return m_lines; }
    // The toast's place in the window (kSize, inside the shadow's margin) and the rounded panel behind the
    // row, centred in it.
    QRectF placeRect() const;
    QRectF backgroundRect() const;
    QRectF symbolRect() const;

    // `text` in lines of at most `width`; the last of `maxLines` takes the rest, cut with an ellipsis
    // when it does not fit (`cut` then says so).
    static QStringList wrap(const QString& text, const QFont& font, double width, int maxLines, bool* cut = nullptr);
    static QImage renderPreview(const QString& message, NotificationType type, double scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double textWidth() const;
    // How many lines of the message a place of this height holds.
    static int linesFitting(double placeHeight);
    static double symbolSide();
    void wrapMessage();

    QString m_message;
    NotificationType m_type;
    QStringList m_lines;
    bool m_whole = true;
};
