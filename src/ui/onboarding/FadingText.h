#pragma once

#include <QWidget>

#include <array>
#include <cstddef>

class AnimatedValue;
class Clock;

// Centred lines of text, wrapped to the widget's width, that give way to a new text by a cross-fade (the
// wizard's short fade) while the wizard can be seen and the desktop wants animations, and at once
// otherwise: the model step's tip under the ring.
class FadingText : public QWidget {
    Q_OBJECT

public:
    FadingText(Clock& clock, bool animates, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // How far the new text has come in (1: only it shows).
    double crossFade() const;
    bool isFading() const;
    // Where `text` is drawn: as narrow as keeps its number of lines, centred, so that its lines come out
    // of even length.
    QRect linesRect(const QString& text) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int textHeight(const QString& text, int width) const;

    QString m_text;
    QString m_previous;
    AnimatedValue* m_fade;
    bool m_animates;
    // The balanced width of the two texts a fade shows, by text, width and font: measuring is a search over
    // wrapped layouts, and the fade repaints every frame.
    struct Measured {
        QString text;
        int width = -1;
        QString font;
        int lines = 0;
    };
    mutable std::array<Measured, 2> m_measured;
    mutable std::size_t m_nextMeasured = 0;
};
