#pragma once

#include "core/NotificationType.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

// The toast's content: the kind's symbol in its colour and up to two lines of white text on a dark
// rounded panel, centred vertically in its 420 × 48 place, with room around that place for the panel's
// soft shadow (the window is larger than the place by kShadowMargin on every side). With a larger desktop
// font the place grows with the text: wider by the font's scale, and taller for up to four lines, so a
// message that reads whole at the design size reads whole there too.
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
    static constexpr int kMaxLines = 2;
    static constexpr int kLargeFontMaxLines = 4;

    AppToastView(const QString& message, NotificationType type, QWidget* parent = nullptr);

    struct Look {
        QString symbol;
        QColor color;
    };
    // The window's size: the place and the shadow's margin around it.
    QSize sizeHint() const override;
    // The place `message` takes: 420 × 48 at the design size; at a larger font wider by its scale and as
    // tall as its lines need.
    static QSize placeSize(const QString& message);
    // How many lines a message may take before the last is cut: two, four with a larger desktop font.
    static int maxLines();
    // Whether the message shows whole (not cut with an ellipsis).
    bool showsWholeMessage() const;

    static Look look(NotificationType type);

    QString message() const { return m_message; }
    NotificationType type() const { return m_type; }

    // The message as drawn: wrapped at word boundaries, at most two lines, the second cut with an
    // ellipsis when more remains.
    QStringList lines() const { return m_lines; }
    // The toast's place in the window (kSize, inside the shadow's margin) and the rounded panel behind the
    // row, centred in it.
    QRectF placeRect() const;
    QRectF backgroundRect() const;
    QRectF symbolRect() const;

    static QStringList wrap(const QString& text, const QFont& font, double width, int maxLines);
    static QImage renderPreview(const QString& message, NotificationType type, double scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double textWidth() const;
    static double symbolSide();
    void wrapMessage();

    QString m_message;
    NotificationType m_type;
    QStringList m_lines;
};
