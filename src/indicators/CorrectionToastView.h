#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <limits>

// The correction question's content: a checked-text symbol, the question, and "Yes" and "No" capsule
// buttons on a dark capsule, centred vertically in its window. The question is what the user answers, so it
// is shown whole wherever it can be: the window is 320 × 38 for a short one, as wide as its line needs up to
// kMaxWidth for a longer one, and two lines high past that; only a question longer still is cut at the end
// of its second line. The buttons are drawn here and answer a click that starts and ends on them; nothing
// here takes the keyboard focus.
class CorrectionToastView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kSize{320, 38};
    static constexpr int kMaxWidth = 560;
    static constexpr int kMaxLines = 2;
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

    // The window that shows `message` (see above), at most `maxWidth` wide (a narrow screen's limit when
    // below kMaxWidth, which grows with a larger desktop font as the words do).
    static QSize sizeFor(const QString& message, int maxWidth = std::numeric_limits<int>::max());

    QRectF yesRect() const;
    QRectF noRect() const;
    QRectF backgroundRect() const;
    // Where the question's lines begin.
    static double messageLeft();
    // The question as drawn, a line each (the last cut with an ellipsis when even two lines do not hold it).
    QStringList shownLines() const;

    static QImage renderPreview(const QString& message, double scale);
    // The plates of "Yes" and "No", which carry white words.
    // The question as drawn: a correction's two words and its arrow never part over two lines.
    static QString shownMessage(const QString& message);
    static QColor yesFill();
    static QColor noFill();

Q_SIGNALS:
    void yesClicked();
    void noClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Button { none, yes, no };
    Button buttonAt(const QPointF& point) const;
    static QSizeF buttonSize(const QString& label);
    static double rowHeight(int lines);
    // Everything of the row beside the question: padding, symbol, gaps and both buttons.
    static double chromeWidth();

    QString m_message;
    Button m_pressed = Button::none;
};
