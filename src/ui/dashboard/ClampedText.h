#pragma once

#include <QWidget>

class AnimatedValue;
class Clock;

// A text of the body style shown in its first lines, or whole once expanded; a click anywhere on it
// switches between the two. While it can be seen, and when the desktop wants animations, it unfolds and
// folds over a fifth of a second rather than jumping to its new height.
class ClampedText : public QWidget {
    Q_OBJECT

public:
    static constexpr double kUnfoldSeconds = 0.2;

    ClampedText(int collapsedLines, Clock& clock, bool animates, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Where it is going: whole, or its first lines.
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The text as drawn at the current width once it has unfolded or folded.
    QString shownText() const;
    // How far it has unfolded: 0 its first lines, 1 whole.
    double unfolded() const;
    bool isUnfolding() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void expandedChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString laidOut(int width, bool expanded) const;
    // The height its lines take as drawn, and one line's.
    int textHeight(int width, bool expanded) const;
    int oneLine() const;

    QString m_text;
    int m_collapsedLines;
    bool m_expanded = false;
    bool m_animates;
    AnimatedValue* m_unfold;
};
