#pragma once

#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

// One symbol as a widget: a square of `size` design pixels (the size of the text it stands beside, as the
// text styles give sizes for a 13-pixel application font), drawn larger with a larger desktop font just as
// that text is, tinted with a tone of the window text, or with a fixed colour. A tone follows appearance
// changes.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    explicit SymbolView(const QString& name, int size, QWidget* parent = nullptr);
    // As tall as the letters of `style`, beside which it stands.
    SymbolView(const QString& name, TextStyle style, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);

    // The size in design pixels, and as drawn at the desktop's font.
    int symbolSize() const { return m_size; }
    int shownSize() const;
    void setSymbolSize(int size);

    // The colour in use now: the fixed colour when one is set, else the tone in the current palette.
    QColor colour() const;
    void setTone(QVColors::Tone tone);
    void setColour(const QColor& colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    int m_size;
    QVColors::Tone m_tone = QVColors::Tone::primary;
    std::optional<QColor> m_colour;
};
