#include "ui/dictionary/ReplacementRowDelegate.h"

#include "cleanup/WordReplacement.h"
#include "platform/base/DateFormatter.h"
#include "ui/common/Appearance.h"
#include "ui/common/Card.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"
#include "ui/common/ToggleSwitch.h"
#include "ui/dictionary/CommonPhraseWarning.h"
#include "ui/dictionary/ReplacementListModel.h"
#include "ui/dictionary/ReplacementListView.h"
#include "ui/dictionary/RowFocusRing.h"
#include "ui/dictionary/RuleFields.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString kCommonPhraseLabel = QStringLiteral("Common phrase");

// How a row warns of a common phrase: as the edit sheet of its kind of rule does. The rule decides, not the
// list: a search of the word replacements lists voice shortcuts too.
CommonPhraseWarning::Wording wordingOf(const WordReplacement& rule) {
    return rule.source() == WordReplacement::Source::shortcut ? CommonPhraseWarning::Wording::shortcut
                                                              : CommonPhraseWarning::Wording::replacement;
}

using Kind = ReplacementListModel::Kind;

constexpr int kTextLineSpacing = 2;
constexpr int kWarningSignSpacing = 3;
// Design sizes of a row button, grown with the text like its label (TextStyles::scaled).
constexpr int kButtonPaddingX = 7;
constexpr int kButtonHeight = 20;
constexpr int kButtonSymbolGap = 4;
constexpr int kButtonSymbolPixels = 11;
constexpr int kButtonFontPixels = 11;
constexpr int kArrowPixels = 12;
constexpr qreal kButtonRadius = 5;
// The strongest pixel of a button's small symbol or label, thin antialiased strokes, carries about four
// fifths of its colour (measured): the contrast a resting button keeps is aimed at what is really drawn.
constexpr qreal kStrokeCoverage = 0.75;
// Section headers.
constexpr int kHeaderSpacing = 8;
constexpr int kChevronFrame = 10;
// The symbol's square: its drawing fills about five eighths of it, so a square a little wider than the frame
// (its empty margin spilling over) draws a chevron as tall as a ten-pixel font's.
constexpr int kChevronPixels = 12;
constexpr int kSectionIconPixels = 12;
constexpr int kSectionTitlePixels = 13;
constexpr int kBadgeFontPixels = 11;
constexpr int kBadgePaddingX = 6;
constexpr int kBadgePaddingY = 2;
constexpr qreal kBadgeFillOpacity = 0.15;

const QString kEdit = QStringLiteral("Edit");
const QString kDelete = QStringLiteral("Delete");

QFont triggerFont() {
    return TextStyles::font(TextStyle::body);
}

QFont replacementFont() {
    return TextStyles::font(TextStyle::body, QFont::Normal, FontDesign::monospaced);
}

QFont labelFont() {
    return TextStyles::font(TextStyle::caption2);
}

QFont dateFont() {
    return TextStyles::font(TextStyle::caption);
}

QFont buttonFont() {
    return TextStyles::systemFont(kButtonFontPixels, QFont::Medium);
}

QFont titleFont() {
    return TextStyles::systemFont(kSectionTitlePixels, QFont::DemiBold);
}

QFont badgeFont() {
    return TextStyles::systemFont(kBadgeFontPixels, QFont::Medium);
}

// One width for every row's date, the widest a date of this locale takes, so that the columns of all
// rows line up.
int dateColumnWidth() {
    static const int width = [] {
        const QFontMetrics metrics(dateFont());
        int widest = 0;
        const int year = QDate::currentDate().year();
        for (int month = 1; month <= 12; ++month) {
            const QDateTime day(QDate(year, month, 28), QTime(12, 0));
            widest = std::max(widest, metrics.horizontalAdvance(ReplacementRowDelegate::formattedDate(day)));
        }
        // Room for a wider digit than the 2 and 8 measured here.
        return widest + metrics.horizontalAdvance(QStringLiteral("0"));
    }();
    return width;
}

int buttonWidth(const QString& text) {
    return TextStyles::scaled(kButtonPaddingX * 2 + kButtonSymbolPixels + kButtonSymbolGap) +
           QFontMetrics(buttonFont()).horizontalAdvance(text);
}

const ReplacementListModel* listModel(const QModelIndex& index) {
    return qobject_cast<const ReplacementListModel*>(index.model());
}

Kind kindOf(const QModelIndex& index) {
    return static_cast<Kind>(index.data(ReplacementListModel::KindRole).toInt());
}

// The surfaces a resting button's symbol and label are seen on: its faded plate and the card around it,
// at both ends of the card's sheen.
QList<QColor> restingInkSurfaces(const QPalette& palette) {
    const QColor plate =
        QVColors::faded(palette.color(QPalette::Button), ReplacementRowDelegate::kRestingButtonOpacity);
    QList<QColor> surfaces;
    for (const QColor& card : QVColors::cardSurfaces(palette)) {
        surfaces << card << QVColors::over(plate, card);
    }
    return surfaces;
}

// The surfaces a button's symbol and label are seen on under the pointer: its plate in full.
QList<QColor> activeInkSurfaces(const QPalette& palette) {
    QList<QColor> surfaces;
    for (const QColor& card : QVColors::cardSurfaces(palette)) {
        surfaces << QVColors::over(palette.color(QPalette::Button), card);
    }
    return surfaces;
}

// `ink` moved toward the window's text lightness as little as it takes for its drawn strokes to reach
// `ratio`:1 on each of `surfaces`: a red that is text on the window can be too light on a button's grey
// plate. Only the lightness moves, so a red stays a red (mixed toward white text it faded to a pale pink).
QColor deepened(const QColor& ink, const QList<QColor>& surfaces, const QPalette& palette, double ratio) {
    constexpr int kSteps = 20;
    const QColor toward = palette.color(QPalette::WindowText);
    const float hue = std::max(0.0f, ink.hslHueF());
    const float saturation = ink.hslSaturationF();
    const float lightness = ink.lightnessF();
    const float target = toward.lightnessF();
    for (int step = 0; step <= kSteps; ++step) {
        const float share = static_cast<float>(step) / kSteps;
        const QColor candidate = QColor::fromHslF(hue, saturation, lightness + (target - lightness) * share);
        const QColor drawn = QVColors::faded(candidate, kStrokeCoverage);
        const bool reads = std::all_of(surfaces.begin(), surfaces.end(), [&](const QColor& surface) {
            return QVColors::contrast(QVColors::over(drawn, surface), surface) >= ratio;
        });
        if (reads) {
            return candidate;
        }
    }
    // Even at the text's lightness the hue keeps a little of the strokes' contrast: the palest red, not the
    // text's white, so that a red button reads red in every state.
    return QColor::fromHslF(hue, saturation, target);
}

// A button drawn with its plate at `plateOpacity` and its symbol and label at `inkOpacity` of the
// painter's opacity.
void paintButton(QPainter& painter, const QRect& rect, const QString& symbol, const QString& text, const QColor& colour,
                 const QPalette& palette, qreal plateOpacity, qreal inkOpacity) {
    painter.save();
    const qreal opacity = painter.opacity();
    painter.setOpacity(opacity * plateOpacity);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), kButtonRadius, kButtonRadius);
    painter.fillPath(plate, palette.color(QPalette::Button));
    // A control's edge at 3:1 in full; at rest the whole plate fades to half, as the row's buttons do.
    painter.setPen(QPen(QVColors::controlEdge(palette), 1));
    painter.drawPath(plate);
    painter.setOpacity(opacity * inkOpacity);
    const int padding = TextStyles::scaled(kButtonPaddingX);
    const int symbolSize = TextStyles::scaled(kButtonSymbolPixels);
    const QRect symbolBox(rect.left() + padding, rect.center().y() - symbolSize / 2, symbolSize, symbolSize);
    Symbol::paint(painter, symbol, symbolBox, colour);
    painter.setFont(buttonFont());
    painter.setPen(colour);
    const QRect textBox = rect.adjusted(padding + symbolSize + TextStyles::scaled(kButtonSymbolGap), 0, -padding, 0);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

// One line of a column: the text cut to the width with an ellipsis, never read as markup.
void paintLine(QPainter& painter, const QRect& box, const QString& text, const QFont& font, const QColor& colour) {
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

ReplacementRowDelegate::ReplacementRowDelegate(QObject* parent, Presentation presentation)
    : QStyledItemDelegate(parent), m_presentation(presentation) {}

QString ReplacementRowDelegate::triggerLabel() const {
    return m_presentation == Presentation::shortcuts ? QStringLiteral("Keyword") : QStringLiteral("Original");
}

std::optional<QString> ReplacementRowDelegate::commonPhrase(const WordReplacement& rule) const {
    const CommonPhraseWarning::Wording wording = wordingOf(rule);
    if (wording == CommonPhraseWarning::Wording::shortcut) {
        return CommonPhraseWarning::riskyTrigger({rule.originalText()}, wording);
    }
    // Each of a word replacement's originals, as its edit sheet reads them.
    return CommonPhraseWarning::riskyTrigger(RuleFields::triggers(rule.originalText()), wording);
}

QString ReplacementRowDelegate::triggerLabel(const WordReplacement& rule) const {
    return commonPhrase(rule) ? kCommonPhraseLabel : triggerLabel();
}

QString ReplacementRowDelegate::replacementLabel() const {
    return m_presentation == Presentation::shortcuts ? QStringLiteral("Full text") : QStringLiteral("Replacement");
}

QString ReplacementRowDelegate::shownReplacement(const QString& replacementText) const {
    return m_presentation == Presentation::shortcuts ? oneLine(replacementText) : replacementText;
}

QString ReplacementRowDelegate::oneLine(const QString& text) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    line.replace(u'\n', QStringLiteral(" \u21B5 "));
    return line;
}

QString ReplacementRowDelegate::formattedDate(const QDateTime& date) {
    static const DateFormatter formatter(DateFormatter::Style::longStyle, DateFormatter::Style::none);
    return formatter.string(date);
}

QString ReplacementRowDelegate::toggleToolTip(bool isEnabled) {
    return isEnabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}

int ReplacementRowDelegate::cardHeight() {
    static const int height = [] {
        const int text = QFontMetrics(triggerFont()).height() + kTextLineSpacing + QFontMetrics(labelFont()).height();
        return kRowPaddingY * 2 +
               std::max({text, ToggleSwitch::trackSize(triggerFont()).height(), TextStyles::scaled(kButtonHeight)});
    }();
    return height;
}

int ReplacementRowDelegate::headerHeight() {
    static const int height =
        std::max(QFontMetrics(titleFont()).height(), QFontMetrics(badgeFont()).height() + 2 * kBadgePaddingY);
    return height;
}

int ReplacementRowDelegate::spaceAbove(const QModelIndex& index) {
    const bool grouped = !index.data(ReplacementListModel::SectionKeyRole).toString().isEmpty();
    switch (kindOf(index)) {
    case Kind::sectionHeader:
        // The list's top margin for the first section, the spacing between sections for the others.
        return index.data(ReplacementListModel::FirstRowRole).toBool() ? kListVerticalMargin : kSectionSpacing;
    case Kind::rule:
        if (grouped) {
            return kSectionPartSpacing;
        }
        return index.data(ReplacementListModel::FirstRowRole).toBool() ? kListVerticalMargin : kFlatRowSpacing;
    case Kind::sectionEnd:
        return kSectionPartSpacing + kDividerPadding;
    }
    return 0;
}

int ReplacementRowDelegate::spaceBelow(const QModelIndex& index) {
    int below = kindOf(index) == Kind::sectionEnd ? kDividerPadding : 0;
    if (index.data(ReplacementListModel::LastRowRole).toBool()) {
        below += kListVerticalMargin;
    }
    return below;
}

int ReplacementRowDelegate::leadingInset(const QModelIndex& index) {
    const bool grouped = !index.data(ReplacementListModel::SectionKeyRole).toString().isEmpty();
    return kHorizontalMargin + (grouped && kindOf(index) == Kind::rule ? kSectionRowInset : 0);
}

QSize ReplacementRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = option.rect.width();
    switch (kindOf(index)) {
    case Kind::sectionHeader:
        return {width, spaceAbove(index) + headerHeight() + spaceBelow(index)};
    case Kind::rule: {
        const qreal reveal = index.data(ReplacementListModel::RevealRole).toReal();
        const int full = spaceAbove(index) + cardHeight() + spaceBelow(index);
        return {width, static_cast<int>(std::lround(full * reveal))};
    }
    case Kind::sectionEnd:
        return {width, spaceAbove(index) + 1 + spaceBelow(index)};
    }
    return {width, 0};
}

ReplacementRowDelegate::RowGeometry ReplacementRowDelegate::rowGeometry(const QRect& itemRect,
                                                                        const QModelIndex& index) const {
    RowGeometry geometry;
    const ReplacementListModel* model = listModel(index);
    const WordReplacement* rule = model == nullptr ? nullptr : model->ruleAt(index.row());
    if (rule == nullptr) {
        return geometry;
    }
    const int left = itemRect.left() + leadingInset(index);
    const int right = itemRect.right() - kHorizontalMargin;
    geometry.card = QRect(QPoint(left, itemRect.top() + spaceAbove(index)), QSize(right - left + 1, cardHeight()));
    const QRect content = geometry.card.adjusted(kRowPaddingX, kRowPaddingY, -kRowPaddingX, -kRowPaddingY);
    const int middle = content.center().y();

    const int editWidth = buttonWidth(kEdit);
    const int deleteWidth = buttonWidth(kDelete);
    const int arrowWidth = TextStyles::scaled(kArrowPixels);
    const int buttonHeight = TextStyles::scaled(kButtonHeight);
    const int columnMinimum = TextStyles::scaled(kColumnMinimumWidth);
    // The room of the two texts, without a date and with one. The date is the least a row says: where the
    // row is too narrow for the texts to keep their room beside it (a narrow window, a large font), it
    // gives way to them.
    // The switch of every switch in the application, beside the row's words.
    const QSize track = ToggleSwitch::trackSize(triggerFont());
    const int withoutDate =
        content.width() - (track.width() + arrowWidth + editWidth + kButtonSpacing + deleteWidth + 4 * kItemSpacing);
    const int withDate = withoutDate - dateColumnWidth() - kItemSpacing;
    const bool showsDate = withDate >= kDateRoomColumns * columnMinimum;
    const int room = showsDate ? withDate : withoutDate;
    // A replacement shares the room equally with its trigger; a shortcut's full text, longer than the
    // keyword that calls it, takes two thirds.
    const bool shortcuts = m_presentation == Presentation::shortcuts;
    int triggerWidth = std::max(columnMinimum, shortcuts ? room / 3 : room / 2);
    // A keyword is what the user says: one longer than its third takes up to half the row from a full text
    // that is cut anyway, and is read whole. Only such a row's arrow leaves the column of the others. An
    // original keeps its half in every row, cut where it is longer, so that the arrows and replacements of
    // a list stand in one column whatever the rows say.
    if (shortcuts) {
        const int triggerNeeds = QFontMetrics(triggerFont()).horizontalAdvance(rule->originalText());
        if (triggerNeeds > triggerWidth) {
            const int replacementShare = room - triggerWidth;
            const int replacementNeeds =
                QFontMetrics(replacementFont()).horizontalAdvance(shownReplacement(rule->replacementText()));
            const int lendable = std::max(replacementShare - std::max(replacementNeeds, columnMinimum),
                                          std::min(replacementShare - columnMinimum, room / 2 - triggerWidth));
            triggerWidth += std::clamp(lendable, 0, triggerNeeds - triggerWidth);
        }
    }
    const int replacementWidth = std::max(columnMinimum, room - triggerWidth);

    int x = content.left();
    const auto take = [&x, &content](int width) {
        const QRect box(x, content.top(), width, content.height());
        x += width + kItemSpacing;
        return box;
    };
    const QRect toggleColumn = take(track.width());
    geometry.toggle = QRect(toggleColumn.left(), middle - track.height() / 2, track.width(), track.height());
    geometry.trigger = take(triggerWidth);
    const QRect arrowColumn = take(arrowWidth);
    geometry.arrow = QRect(arrowColumn.left(), middle - arrowWidth / 2, arrowWidth, arrowWidth);
    geometry.replacement = take(replacementWidth);
    if (showsDate) {
        geometry.date = take(dateColumnWidth());
        // The dates stay right-aligned in one column; what of it this row's own date leaves empty goes to
        // the text beside it, so a long full text loses less to the ellipsis.
        // A search result's section, under its date, keeps the room it needs.
        const QString group = index.data(ReplacementListModel::GroupRole).toString();
        const int dateWidth = std::max(QFontMetrics(dateFont()).horizontalAdvance(formattedDate(rule->dateAdded())),
                                       group.isEmpty() ? 0 : QFontMetrics(labelFont()).horizontalAdvance(group));
        const int spare = geometry.date.width() - dateWidth;
        if (spare > 0) {
            geometry.replacement.setRight(geometry.replacement.right() + spare);
            geometry.date.setLeft(geometry.date.left() + spare);
        }
    }
    geometry.edit = QRect(x, middle - buttonHeight / 2, editWidth, buttonHeight);
    geometry.remove = QRect(geometry.edit.right() + 1 + kButtonSpacing, geometry.edit.top(), deleteWidth, buttonHeight);
    return geometry;
}

ReplacementRowDelegate::Area ReplacementRowDelegate::areaAt(const QRect& itemRect, const QModelIndex& index,
                                                            const QPoint& point) const {
    switch (kindOf(index)) {
    case Kind::sectionHeader:
        // The whole header answers, the stretch between the title and the count included.
        return itemRect.adjusted(0, spaceAbove(index), 0, 0).contains(point) ? Area::sectionHeader : Area::none;
    case Kind::sectionEnd:
        return Area::none;
    case Kind::rule:
        break;
    }
    const RowGeometry geometry = rowGeometry(itemRect, index);
    if (geometry.toggle.contains(point)) {
        return Area::toggle;
    }
    if (geometry.edit.contains(point)) {
        return Area::edit;
    }
    if (geometry.remove.contains(point)) {
        return Area::remove;
    }
    return Area::none;
}

QString ReplacementRowDelegate::toolTipAt(const QRect& itemRect, const QModelIndex& index, const QPoint& point) const {
    const ReplacementListModel* model = listModel(index);
    const WordReplacement* rule = model == nullptr ? nullptr : model->ruleAt(index.row());
    if (rule == nullptr) {
        return {};
    }
    switch (areaAt(itemRect, index, point)) {
    case Area::toggle:
        return toggleToolTip(rule->isEnabled());
    case Area::edit:
        return m_presentation == Presentation::shortcuts ? QStringLiteral("Edit shortcut")
                                                         : QStringLiteral("Edit replacement");
    case Area::remove:
        return m_presentation == Presentation::shortcuts ? QStringLiteral("Delete shortcut")
                                                         : QStringLiteral("Delete replacement");
    case Area::none:
    case Area::sectionHeader:
        break;
    }
    const RowGeometry geometry = rowGeometry(itemRect, index);
    const auto cut = [](const QString& text, const QFont& font, int width) {
        return QFontMetrics(font).horizontalAdvance(text) > width;
    };
    if (geometry.trigger.contains(point)) {
        const QString whole =
            cut(rule->originalText(), triggerFont(), geometry.trigger.width()) ? rule->originalText() : QString();
        if (const std::optional<QString> phrase = commonPhrase(*rule)) {
            const QString warning = CommonPhraseWarning::text(*phrase, wordingOf(*rule));
            return whole.isEmpty() ? warning : whole + QStringLiteral("\n") + warning;
        }
        if (!whole.isEmpty()) {
            return whole;
        }
    }
    if (geometry.replacement.contains(point) &&
        cut(shownReplacement(rule->replacementText()), replacementFont(), geometry.replacement.width())) {
        return rule->replacementText();
    }
    return {};
}

void ReplacementRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const ReplacementListModel* model = listModel(index);
    if (model == nullptr) {
        return;
    }
    painter->save();
    switch (kindOf(index)) {
    case Kind::sectionHeader:
        paintHeader(painter, option, index);
        break;
    case Kind::rule:
        if (const WordReplacement* rule = model->ruleAt(index.row())) {
            paintRule(painter, option, index, *rule);
        }
        break;
    case Kind::sectionEnd:
        paintDivider(painter, option, index);
        break;
    }
    painter->restore();
}

void ReplacementRowDelegate::paintRule(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                       const WordReplacement& rule) const {
    const qreal reveal = index.data(ReplacementListModel::RevealRole).toReal();
    if (reveal <= 0.0) {
        return;
    }
    const QPalette& palette = option.palette;
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    // A row being revealed is drawn whole, faded in, cut to the part of it the list has room for.
    painter->setOpacity(reveal);
    if (reveal < 1.0) {
        painter->setClipRect(option.rect);
    }
    const QRect fullItem(option.rect.topLeft(),
                         QSize(option.rect.width(), spaceAbove(index) + cardHeight() + spaceBelow(index)));
    const RowGeometry geometry = rowGeometry(fullItem, index);
    const qreal ratio = option.widget != nullptr ? option.widget->devicePixelRatioF() : 1.0;
    const auto* list = qobject_cast<const ReplacementListView*>(option.widget);
    const qreal hover = list != nullptr ? list->hoverProgress(index) : (hovered ? 1.0 : 0.0);
    Card::paintPlate(*painter, QRectF(geometry.card), hover, false, palette, ratio);

    ToggleSwitch::paintSwitch(*painter, geometry.toggle, rule.isEnabled(), true, palette);

    const QColor text = QVColors::tone(rule.isEnabled() ? QVColors::Tone::primary : QVColors::Tone::secondary, palette);
    const QColor small = QVColors::tone(QVColors::Tone::tertiary, palette);
    const int upper = QFontMetrics(triggerFont()).height();
    const int lower = QFontMetrics(labelFont()).height();
    const int top = geometry.card.center().y() - (upper + kTextLineSpacing + lower) / 2;
    const auto paintColumn = [&](const QRect& column, const QString& value, const QFont& font, const QString& label) {
        paintLine(*painter, QRect(column.left(), top, column.width(), upper), value, font, text);
        paintLine(*painter, QRect(column.left(), top + upper + kTextLineSpacing, column.width(), lower), label,
                  labelFont(), small);
    };
    if (commonPhrase(rule)) {
        // The sign as tall as the label's letters, the label after it, both in the sheets' warning orange.
        const QColor orange = QVColors::hue(QVColors::Hue::orange, palette);
        const int labelTop = top + upper + kTextLineSpacing;
        const int sign = QFontMetrics(labelFont()).ascent();
        const QRect signBox(geometry.trigger.left(), labelTop + (lower - sign) / 2, sign, sign);
        paintLine(*painter, QRect(geometry.trigger.left(), top, geometry.trigger.width(), upper), rule.originalText(),
                  triggerFont(), text);
        Symbol::paint(*painter, QStringLiteral("exclamationmark.triangle.fill"), signBox, orange);
        const int after = sign + kWarningSignSpacing;
        paintLine(
            *painter,
            QRect(geometry.trigger.left() + after, labelTop, std::max(0, geometry.trigger.width() - after), lower),
            kCommonPhraseLabel, labelFont(), orange);
    } else {
        paintColumn(geometry.trigger, rule.originalText(), triggerFont(), triggerLabel());
    }
    Symbol::paint(*painter, QStringLiteral("arrow.right"), geometry.arrow, small);
    paintColumn(geometry.replacement, shownReplacement(rule.replacementText()), replacementFont(), replacementLabel());
    painter->setFont(dateFont());
    painter->setPen(QVColors::tone(QVColors::Tone::secondary, palette));
    const QString group = index.data(ReplacementListModel::GroupRole).toString();
    if (!geometry.date.isEmpty() && group.isEmpty()) {
        painter->drawText(geometry.date, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          formattedDate(rule.dateAdded()));
    } else if (!geometry.date.isEmpty()) {
        // A search result: its date on the line of the texts, the section it comes from under it, on the
        // line of their labels.
        const QRect dateLine(geometry.date.left(), top, geometry.date.width(), upper);
        painter->drawText(dateLine, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          formattedDate(rule.dateAdded()));
        const QRect groupLine(geometry.date.left(), top + upper + kTextLineSpacing, geometry.date.width(), lower);
        painter->setFont(labelFont());
        painter->setPen(small);
        painter->drawText(groupLine, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(labelFont()).elidedText(group, Qt::ElideRight, groupLine.width()));
    }

    // The buttons of the row the keyboard is on show in full, as under the pointer: its keys act on them.
    // At rest the plates fade to half, and each ink as far as it still reads at 4.5:1 on the plate and
    // the card: quieter, yet still read.
    painter->setOpacity(reveal);
    const bool resting = !hovered && !focused;
    const QList<QColor> surfaces = resting ? restingInkSurfaces(palette) : QList<QColor>();
    const auto paintRowButton = [&](const QRect& rect, const QString& symbol, const QString& label, const QColor& ink) {
        if (!resting) {
            paintButton(*painter, rect, symbol, label,
                        deepened(ink, activeInkSurfaces(palette), palette, kActiveInkContrast), palette, 1.0, 1.0);
            return;
        }
        const QColor readable = deepened(ink, surfaces, palette, kRestingInkContrast);
        const qreal inkOpacity = QVColors::leastOpacity(QVColors::faded(readable, kStrokeCoverage), surfaces,
                                                        kRestingButtonOpacity, kRestingInkContrast);
        paintButton(*painter, rect, symbol, label, readable, palette, kRestingButtonOpacity, inkOpacity);
    };
    paintRowButton(geometry.edit, QStringLiteral("pencil"), kEdit, palette.color(QPalette::ButtonText));
    paintRowButton(geometry.remove, QStringLiteral("trash"), kDelete, QVColors::hue(QVColors::Hue::red, palette));
    if (focused) {
        RowFocusRing::paint(*painter, QRectF(geometry.card), Card::kCornerRadius, palette);
    }
}

void ReplacementRowDelegate::paintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    const DictionarySection* section = listModel(index)->sectionAt(index.row());
    if (section == nullptr) {
        return;
    }
    const QPalette& palette = option.palette;
    const QRect row(option.rect.left() + kHorizontalMargin, option.rect.top() + spaceAbove(index),
                    option.rect.width() - 2 * kHorizontalMargin, headerHeight());
    const int middle = row.center().y();
    int x = row.left();

    // The chevron and the section's symbol grow with the title beside them.
    const int chevronPixels = TextStyles::scaled(kChevronPixels);
    const int chevronFrame = TextStyles::scaled(kChevronFrame);
    const QRect chevron(x + (chevronFrame - chevronPixels) / 2, middle - chevronPixels / 2, chevronPixels,
                        chevronPixels);
    Symbol::paint(*painter, section->isExpanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                  chevron, QVColors::tone(QVColors::Tone::secondary, palette));
    x += chevronFrame + kHeaderSpacing;

    const QColor iconColour = QVColors::faded(QVColors::hue(section->iconHue, palette), section->iconOpacity);
    const int iconPixels = TextStyles::scaled(kSectionIconPixels);
    Symbol::paint(*painter, section->icon, QRect(x, middle - iconPixels / 2, iconPixels, iconPixels), iconColour);
    x += iconPixels + kHeaderSpacing;

    const QString count = QString::number(section->count());
    const QFontMetrics badgeMetrics(badgeFont());
    const int badgeWidth = badgeMetrics.horizontalAdvance(count) + 2 * kBadgePaddingX;
    const int badgeHeight = badgeMetrics.height() + 2 * kBadgePaddingY;
    const QRect badge(row.right() + 1 - badgeWidth, middle - badgeHeight / 2, badgeWidth, badgeHeight);

    const QRect title(x, row.top(), std::max(0, badge.left() - kHeaderSpacing - x), row.height());
    paintLine(*painter, title, section->title, titleFont(), QVColors::tone(QVColors::Tone::primary, palette));

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QVColors::withAlpha(QVColors::tone(QVColors::Tone::secondary, palette), kBadgeFillOpacity));
    painter->drawRoundedRect(QRectF(badge), badge.height() / 2.0, badge.height() / 2.0);
    painter->setFont(badgeFont());
    painter->setPen(QVColors::tone(QVColors::Tone::secondary, palette));
    painter->drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, count);

    if (option.state.testFlag(QStyle::State_HasFocus)) {
        const int padding = RowFocusRing::kPlainRowPaddingX;
        RowFocusRing::paint(*painter, QRectF(row.adjusted(-padding, 0, padding, 0)), RowFocusRing::kPlainRowRadius,
                            palette);
    }
}

void ReplacementRowDelegate::paintDivider(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const int y = option.rect.top() + spaceAbove(index);
    painter->fillRect(QRect(option.rect.left() + kHorizontalMargin, y, option.rect.width() - 2 * kHorizontalMargin, 1),
                      Appearance::separatorColor(option.palette));
}
