#pragma once

#include <QWidget>

// The green bar along the leading edge of the current model's card, its leading corners rounded
// like the card's and its trailing corners square.
class CurrentModelStrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 4;

    explicit CurrentModelStrip(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
