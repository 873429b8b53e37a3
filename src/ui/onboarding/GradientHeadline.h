#pragma once

#include <QString>
#include <QWidget>

// A wizard step's headline: 28-pixel bold text whose colour runs from the window text at its left to
// the window text at 70 % at its right. One line, centred.
class GradientHeadline : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPixels = 28;

    explicit GradientHeadline(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setOpacity(double opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    double m_opacity = 1.0;
};
