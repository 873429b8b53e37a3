#pragma once

#include <QRect>
#include <QStringList>
#include <QStyledItemDelegate>

// Draws the rows of the voice-shortcut list: "Say: "keyword"" over the first two lines of what it
// expands to, and a red trash button at the trailing end, with a hairline between rows as a list has.
// Texts are drawn as plain text.
class ShortcutRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // In line with the bar's button above the list.
    static constexpr int kHorizontalMargin = 12;
    static constexpr int kPaddingY = 4;
    // The list's own inset around each row, outside the row's padding.
    static constexpr int kRowInsetY = 4;
    static constexpr int kLineSpacing = 2;
    static constexpr int kTrashPixels = 14;
    static constexpr int kTrashSpacing = 12;
    static constexpr int kExpansionLines = 2;

    explicit ShortcutRowDelegate(QObject* parent = nullptr);

    // The trigger line of a shortcut.
    static QString triggerLine(const QString& keyword);
    // At most `kExpansionLines` lines of `text` as they wrap at `width`, the last cut short with an
    // ellipsis when more would follow.
    static QStringList expansionLines(const QString& text, int width);

    // The delete button of the row in an item at `itemRect`.
    static QRect deleteRect(const QRect& itemRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static int textWidth(int itemWidth);
};
