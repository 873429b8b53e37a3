#pragma once

#include <QAbstractButton>
#include <QColor>

// Continue and Get Started: white semibold words and a trailing chevron or arrow on a capsule of the
// step's deep colour (Get Started: the accent running into blue); a disabled one is a faint grey capsule.
class WizardCapsuleButton : public QAbstractButton {
    Q_OBJECT

public:
    WizardCapsuleButton(const QString& text, const QString& symbol, QWidget* parent = nullptr);

    void setFill(const QColor& fill);
    QColor fill() const { return m_fill; }
    void setGradient(bool gradient);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_fill;
    bool m_gradient = false;
};
