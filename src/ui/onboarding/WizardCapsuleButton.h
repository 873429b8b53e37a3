#pragma once

#include <QAbstractButton>
#include <QColor>

// Continue and Get Started: white semibold words and a trailing chevron or arrow on a capsule of the
// step's deep colour (Get Started: the accent running into blue); a disabled one is a faint grey capsule.
// A quiet one (while the page itself leads with an action of its own) is a pale capsule of the colour with
// a thin edge and words in it, so the page's filled button stays the one to press first.
class WizardCapsuleButton : public QAbstractButton {
    Q_OBJECT

public:
    WizardCapsuleButton(const QString& text, const QString& symbol, QWidget* parent = nullptr);

    void setFill(const QColor& fill);
    QColor fill() const { return m_fill; }
    void setGradient(bool gradient);
    void setQuiet(bool quiet);
    bool isQuiet() const { return m_quiet; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_fill;
    bool m_gradient = false;
    bool m_quiet = false;
};
