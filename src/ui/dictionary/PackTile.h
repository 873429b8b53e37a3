#pragma once

#include "cleanup/DictionaryPack.h"

#include <QAbstractButton>

// One pack in the pack browser: its symbol on an orange square, its name, how many word replacements it holds, and
// a check box, the app's own, that shows whether it is ticked (any number of packs can be). A click ticks or unticks it; the
// whole tile answers.
class PackTile : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kPadding = 10;
    static constexpr int kSpacing = 10;
    static constexpr int kIconFrame = 28;
    static constexpr int kIconPixels = 16;
    static constexpr int kMarkPixels = 16;
    static constexpr qreal kCornerRadius = 8;
    static constexpr qreal kIconCornerRadius = 6;
    static constexpr qreal kBorderWidth = 1.5;

    explicit PackTile(const DictionaryPack& pack, QWidget* parent = nullptr);

    const DictionaryPack& pack() const { return m_pack; }
    // "304 terms".
    QString termsText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A long name wraps onto a second line rather than being cut.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The width the name and the count have beside the symbol and the mark.
    static int textWidth(int tileWidth);

    DictionaryPack m_pack;
};
