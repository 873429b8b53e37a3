#pragma once

#include "ui/common/KeyboardFocus.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

// The wizard's action button: a symbol and a word on a pale capsule of the hue with a thin edge of it,
// the label in the hue ("Grant Microphone Access", "Retry"). The one action a step leads with is filled:
// white words on the deep hue, as Continue's.
class CapsuleActionButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        int symbolPixels = 14;
        int padX = 24;
        int padY = 12;
        int spacing = 8;
    };

    // The smaller capsule of a row of choices (the failed download's Retry, the model step's Skip).
    static Look compact();

    CapsuleActionButton(const QString& symbol, const QString& text, QWidget* parent = nullptr);
    CapsuleActionButton(const QString& symbol, const QString& text, const Look& look, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setFilled(bool filled);
    bool isFilled() const { return m_filled; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The focus ring shows only where the keyboard brought the focus or is used on the button: a button a
    // step focuses as it opens, for Return, would otherwise read as chosen or as the one to press.
    bool showsFocus() const { return m_keyboardFocus.showsRing(*this); }

    QString m_symbol;
    Look m_look;
    bool m_filled = false;
    KeyboardFocus m_keyboardFocus;
};
