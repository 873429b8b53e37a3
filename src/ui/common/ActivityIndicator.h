#pragma once

#include <QWidget>

class QVariantAnimation;

// A small spinning indicator for work under way. It turns only while it is shown: hidden, it stops
// its animation, so nothing ticks at rest.
class ActivityIndicator : public QWidget {
    Q_OBJECT

public:
    explicit ActivityIndicator(int size = 12, QWidget* parent = nullptr);

    bool isAnimating() const;
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_size;
    int m_step = 0;
    QVariantAnimation* m_animation;
};
