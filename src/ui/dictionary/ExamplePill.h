#pragma once

#include <QString>
#include <QWidget>

// A display-only capsule showing one example rule: the word as heard, an arrow, the word as written.
// Clicking it does nothing.
class ExamplePill : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPaddingX = 10;
    static constexpr int kPaddingY = 5;
    static constexpr int kSpacing = 4;
    static constexpr int kTextPixels = 12;
    static constexpr int kArrowPixels = 11;
    static constexpr qreal kFillOpacity = 0.08;
    // On a dark page the accent at 8 % all but vanishes: more of it there, for the same separation.
    static constexpr qreal kDarkFillOpacity = 0.2;

    ExamplePill(const QString& from, const QString& to, QWidget* parent = nullptr);

    QString from() const { return m_from; }
    QString to() const { return m_to; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_from;
    QString m_to;
};
