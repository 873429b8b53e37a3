#pragma once

#include <QStringList>
#include <QWidget>

// A row of mutually exclusive choices drawn as one control, the chosen one raised ("Default | On |
// Off"). Clicks and the arrow keys choose. Colours come from the palette at paint time.
class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    // A width of 0 or less: as wide as its layout gives it, the choices sharing it equally.
    SegmentedPicker(const QStringList& choices, int width, QWidget* parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QString currentText() const { return m_choices.value(m_current); }
    const QStringList& choices() const { return m_choices; }
    // The area of one choice, for clicks in tests.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList m_choices;
    int m_width;
    int m_current = 0;
};
