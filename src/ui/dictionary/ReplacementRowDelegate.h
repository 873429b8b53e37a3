#pragma once

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

#include <optional>

class WordReplacement;

// Draws the rows of the dictionary page's rule lists, one card per rule: the enable switch, the trigger
// and the replacement with their small labels, an arrow between them, the date the rule was added, and
// Edit and Delete (faded until the pointer or the keyboard is on the row). Section headers (chevron, symbol,
// title, count) and the dividers that close sections are rows too. Texts are drawn as plain text.
//
// The voice shortcuts are the same cards in the same places: the keyword the user says and the full text
// it expands to, whose line breaks show as ↵ on its one line.
//
// It takes no input itself: the list asks it where the controls of a row are.
class ReplacementRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The list's margins and spacing.
    static constexpr int kHorizontalMargin = 16;
    static constexpr int kListVerticalMargin = 8;
    static constexpr int kSectionSpacing = 8;
    static constexpr int kSectionPartSpacing = 6;
    static constexpr int kFlatRowSpacing = 6;
    static constexpr int kSectionRowInset = 4;
    static constexpr int kDividerPadding = 4;
    // Inside a row's card.
    static constexpr int kRowPaddingX = 12;
    static constexpr int kRowPaddingY = 8;
    static constexpr int kItemSpacing = 12;
    static constexpr int kColumnMinimumWidth = 100;
    // The date shows while the two texts keep this many minimum widths of room beside it.
    static constexpr int kDateRoomColumns = 3;
    static constexpr int kButtonSpacing = 6;
    // A resting button's plate opacity, and the faintest its symbol and label are ever drawn.
    static constexpr qreal kRestingButtonOpacity = 0.5;
    // What a resting button's symbol and label keep against the plate and card they sit on: its label is
    // text, so text's.
    static constexpr double kRestingInkContrast = 4.5;
    // Under the pointer or the keyboard a button's symbol and label stand out clearly more than at rest.
    static constexpr double kActiveInkContrast = 6.0;

    // Where the parts of one rule row are, in the list's coordinates.
    struct RowGeometry {
        QRect card;
        QRect toggle;
        QRect trigger;
        QRect arrow;
        QRect replacement;
        QRect date;  // empty where the row is too narrow for it
        QRect edit;
        QRect remove;
    };

    // What a point of a row answers to.
    enum class Area { none, toggle, edit, remove, sectionHeader };

    // What the rows are: word replacements, or voice shortcuts.
    enum class Presentation { replacements, shortcuts };

    explicit ReplacementRowDelegate(QObject* parent = nullptr, Presentation presentation = Presentation::replacements);

    Presentation presentation() const { return m_presentation; }
    // The small labels under a card's two texts: "Original" and "Replacement", or "Keyword" and "Full text".
    QString triggerLabel() const;
    QString replacementLabel() const;
    // The label under a rule's own trigger: a rule whose original or keyword is a phrase of everyday
    // speech says "Common phrase" there, in orange beside a warning sign, as its edit sheet warns of it
    // (the pointer on it reads the sheet's whole warning); any other rule the plain label.
    QString triggerLabel(const WordReplacement& rule) const;
    // The everyday phrase a rule's original or keyword is, as its edit sheet warns of it; nothing otherwise.
    std::optional<QString> commonPhrase(const WordReplacement& rule) const;
    // What a card shows of a rule's replacement: as stored, or for a shortcut its lines on one line.
    QString shownReplacement(const QString& replacementText) const;
    // A shortcut's full text on one line, each line break shown as " ↵ ".
    static QString oneLine(const QString& text);

    // The row of `rule` in an item at `itemRect` (its space above included), as painted.
    RowGeometry rowGeometry(const QRect& itemRect, const QModelIndex& index) const;
    Area areaAt(const QRect& itemRect, const QModelIndex& index, const QPoint& point) const;
    // What the pointer at `point` explains: the switch's state, a button's action, or a trigger or
    // replacement cut short; empty elsewhere.
    QString toolTipAt(const QRect& itemRect, const QModelIndex& index, const QPoint& point) const;

    // The date a row shows: the day without the time, in the user's locale's long style.
    static QString formattedDate(const QDateTime& date);
    // The tooltip of the enable switch.
    static QString toggleToolTip(bool isEnabled);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The card's height, from the fonts of its lines.
    static int cardHeight();
    static int headerHeight();
    // Space above the row's own content: the margin or spacing it is drawn after.
    static int spaceAbove(const QModelIndex& index);
    static int spaceBelow(const QModelIndex& index);
    static int leadingInset(const QModelIndex& index);

    void paintRule(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const WordReplacement& rule) const;
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintDivider(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    Presentation m_presentation;
};
