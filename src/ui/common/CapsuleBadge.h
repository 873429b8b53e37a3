#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// A short word on a filled capsule ("BETA"), padded 8 across and 2 down.
class CapsuleBadge : public QWidget {
    Q_OBJECT

public:
    CapsuleBadge(const QString& text, const QColor& fill, const QColor& textColour, const QFont& font,
                 QWidget* parent = nullptr);

    QString text() const { return m_text; }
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
};
