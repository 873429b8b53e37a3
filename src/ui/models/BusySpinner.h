#pragma once

#include <QWidget>

class QVariantAnimation;

// A small indeterminate spinner: an arc that turns while the spinner is visible, and only then.
class BusySpinner : public QWidget {
    Q_OBJECT

public:
    explicit BusySpinner(int diameter, QWidget* parent = nullptr);

    bool isSpinning() const;
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    qreal m_angle = 0;
    QVariantAnimation* m_turn;
};
