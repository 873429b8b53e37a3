#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// A short word on a filled capsule ("BETA"), padded 8 across and 2 down unless set otherwise.
class CapsuleBadge : public QWidget {
    Q_OBJECT

public:
    CapsuleBadge(const QString& text, const QColor& fill, const QColor& textColour, const QFont& font,
                 QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColours(const QColor& fill, const QColor& textColour);
    void setPadding(int across, int down);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kPaddingX = 8;
    static constexpr int kPaddingY = 2;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_fill;
    QColor m_textColour;
    int m_paddingX = kPaddingX;
    int m_paddingY = kPaddingY;
};
