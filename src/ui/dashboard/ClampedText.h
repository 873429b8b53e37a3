#pragma once

#include <QWidget>

// A text of the body style shown in its first lines, or whole once expanded; a click anywhere on it
// switches between the two.
class ClampedText : public QWidget {
    Q_OBJECT

public:
    explicit ClampedText(int collapsedLines, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The text as drawn at the current width.
    QString shownText() const;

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

private:
    QString laidOut(int width) const;

    QString m_text;
    int m_collapsedLines;
    bool m_expanded = false;
};
