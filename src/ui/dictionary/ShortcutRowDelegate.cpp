#include "ui/dictionary/ShortcutRowDelegate.h"

#include "cleanup/WordReplacement.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"
#include "ui/dictionary/ReplacementListModel.h"
#include "ui/dictionary/RowFocusRing.h"

#include <QPainter>
#include <QTextLayout>
#include <QWidget>

namespace {

QFont triggerFont() {
    return TextStyles::font(TextStyle::body, QFont::Medium, FontDesign::monospaced);
}

QFont expansionFont() {
    return TextStyles::font(TextStyle::caption);
}

const WordReplacement* ruleOf(const QModelIndex& index) {
    const auto* model = qobject_cast<const ReplacementListModel*>(index.model());
    return model == nullptr ? nullptr : model->ruleAt(index.row());
}

}  // namespace

ShortcutRowDelegate::ShortcutRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QString ShortcutRowDelegate::triggerLine(const QString& keyword) {
    return QStringLiteral("Say: \"%1\"").arg(keyword);
}

QStringList ShortcutRowDelegate::expansionLines(const QString& text, int width) {
    QStringList lines;
    const QFontMetrics metrics(expansionFont());
    const QStringList paragraphs = text.split(u'\n');
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        QTextLayout layout(paragraphs[p], expansionFont());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() == kExpansionLines) {
                // More follows the last line shown: it ends in an ellipsis.
                lines.back() = metrics.elidedText(lines.back() + QStringLiteral("…"), Qt::ElideRight, width);
                layout.endLayout();
                return lines;
            }
            lines.push_back(paragraphs[p].mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (lines.size() == kExpansionLines && p + 1 < paragraphs.size()) {
            lines.back() = metrics.elidedText(lines.back() + QStringLiteral("…"), Qt::ElideRight, width);
            return lines;
        }
    }
    return lines;
}

int ShortcutRowDelegate::textWidth(int itemWidth) {
    return std::max(1, itemWidth - 2 * kHorizontalMargin - kTrashSpacing - kTrashPixels);
}

QRect ShortcutRowDelegate::deleteRect(const QRect& itemRect) {
    return {itemRect.right() + 1 - kHorizontalMargin - kTrashPixels, itemRect.center().y() - kTrashPixels / 2,
            kTrashPixels, kTrashPixels};
}

QSize ShortcutRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const WordReplacement* rule = ruleOf(index);
    const int width = option.widget != nullptr ? option.widget->width() : option.rect.width();
    const auto lines = rule == nullptr ? 0 : expansionLines(rule->replacementText(), textWidth(width)).size();
    const int height = 2 * (kRowInsetY + kPaddingY) + QFontMetrics(triggerFont()).height() +
                       static_cast<int>(lines) * (kLineSpacing + QFontMetrics(expansionFont()).lineSpacing());
    return {width, height};
}

void ShortcutRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const WordReplacement* rule = ruleOf(index);
    if (rule == nullptr) {
        return;
    }
    painter->save();
    const QPalette& palette = option.palette;
    const int width = textWidth(option.rect.width());
    int y = option.rect.top() + kRowInsetY + kPaddingY;
    const QFontMetrics trigger(triggerFont());
    painter->setFont(triggerFont());
    painter->setPen(QVColors::tone(QVColors::Tone::primary, palette));
    const QRect triggerBox(option.rect.left() + kHorizontalMargin, y, width, trigger.height());
    painter->drawText(triggerBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      trigger.elidedText(triggerLine(rule->originalText()), Qt::ElideRight, width));
    y += trigger.height();

    const QFontMetrics expansion(expansionFont());
    painter->setFont(expansionFont());
    painter->setPen(QVColors::tone(QVColors::Tone::secondary, palette));
    for (const QString& line : expansionLines(rule->replacementText(), width)) {
        y += kLineSpacing;
        painter->drawText(QRect(option.rect.left() + kHorizontalMargin, y, width, expansion.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += expansion.lineSpacing();
    }

    Symbol::paint(*painter, QStringLiteral("trash"), deleteRect(option.rect),
                  QVColors::hue(QVColors::Hue::red, palette));
    if (index.row() + 1 < index.model()->rowCount()) {
        painter->fillRect(QRect(option.rect.left() + kHorizontalMargin, option.rect.bottom(),
                                option.rect.width() - 2 * kHorizontalMargin, 1),
                          Appearance::separatorColor(palette));
    }
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        const int padding = RowFocusRing::kPlainRowPaddingX;
        RowFocusRing::paint(*painter,
                            QRectF(option.rect.adjusted(kHorizontalMargin - padding, kRowInsetY,
                                                        padding - kHorizontalMargin, -kRowInsetY)),
                            RowFocusRing::kPlainRowRadius, palette);
    }
    painter->restore();
}
