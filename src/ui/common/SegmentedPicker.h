#pragma once

#include "ui/common/KeyboardFocus.h"

#include <QStringList>
#include <QWidget>

// A row of mutually exclusive choices drawn as one control, the chosen one filled with the accent
// ("Default | On | Off"). Clicks and the arrow keys choose. Colours come from the palette at paint time. It
// tells the layout check (TextFit) whether every choice's words fit its segment.
class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    // A `width` of 0 or less takes the width the layout gives (at least what the choices need), each
    // choice as wide as its words with an equal share of the rest as air; a width above 0 is the design's,
    // for the design's font, and grows with a larger one, in equal segments. The height grows the same
    // way, so the words keep their air to the edges.
    SegmentedPicker(const QStringList& choices, int width, QWidget* parent = nullptr);

    int currentIndex() const { return m_current; }
    // -1 shows no choice chosen (a stored value none of them stands for).
    void setCurrentIndex(int index);
    // A symbol before each choice's text, by name; in the order of the choices.
    void setSymbols(const QStringList& names);
    // Taller segments in a larger text, for a picker that heads a page.
    void setLarge(bool large);
    QString currentText() const { return m_choices.value(m_current); }
    const QStringList& choices() const { return m_choices; }
    // The area of one choice, for clicks in tests.
    QRect segmentRect(int index) const;

    // Whether the choices' symbols are drawn at the picker's width.
    bool showsSymbols() const;
    // Whether every choice's symbol and words fit its segment at the picker's width.
    bool choicesFit() const;
    // The chosen segment's plate and the words on it.
    static QColor chosenPlate(const QPalette& colours);
    static QColor chosenText(const QPalette& colours);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {minimumWidth(), sizeHint().height()}; }

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateSize();
    int segmentHeight() const;
    int designPixels() const;
    int grown(int designLength) const;
    int segmentsWidth(int padding) const;
    int wordsWidth(int padding, bool symbols) const;
    int contentWidth(int index, bool symbols) const;
    int neededWidth(int index) const;
    void noteFit();

    QStringList m_choices;
    QStringList m_symbols;
    int m_width;
    int m_current = 0;
    bool m_large = false;
    KeyboardFocus m_keyboardFocus;
};
