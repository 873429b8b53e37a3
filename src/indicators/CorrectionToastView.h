#pragma once

#include <QImage>
#include <QWidget>

// The correction question's content: a checked-text symbol, the one-line question, and "Yes" and "No"
// capsule buttons on a dark capsule, centred vertically in the 320 × 38 window. The buttons are drawn
// here and answer a click that starts and ends on them; nothing here takes the keyboard focus.
class CorrectionToastView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kSize{320, 38};
    static constexpr double kPaddingX = 12;
    static constexpr double kPaddingY = 6;
    static constexpr double kSpacing = 6;
    static constexpr double kMinimumGap = 8;
    static constexpr double kButtonPaddingX = 10;
    static constexpr double kButtonPaddingY = 4;
    static constexpr int kSymbolPixels = 11;
    static constexpr int kMessagePixels = 12;
    static constexpr int kButtonPixels = 11;

    explicit CorrectionToastView(const QString& message, QWidget* parent = nullptr);

    QRectF yesRect() const;
    QRectF noRect() const;
    QRectF backgroundRect() const;
    // The question as drawn on its one line (cut with an ellipsis when long).
    QString shownMessage() const;

    static QImage renderPreview(const QString& message, double scale);

Q_SIGNALS:
    void yesClicked();
    void noClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Button { none, yes, no };
    Button buttonAt(const QPointF& point) const;
    QSizeF buttonSize(const QString& label) const;
    double rowHeight() const;
    double messageLeft() const;

    QString m_message;
    Button m_pressed = Button::none;
};
