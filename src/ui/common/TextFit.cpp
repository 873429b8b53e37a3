#include "ui/common/TextFit.h"

#include "ui/common/PaintedTextRecorder.h"
#include "ui/common/TextLabel.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QToolButton>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace TextFit {

namespace {

// What layouts and font metrics may differ by in rounding.
constexpr int kSlack = 1;
// Between a button's symbol and its word.
constexpr int kButtonPadding = 4;
constexpr int kQuotedLength = 48;

QString quoted(const QString& text) {
    QString shown = text.simplified();
    if (shown.size() > kQuotedLength) {
        shown = shown.left(kQuotedLength - 1) + QChar(0x2026);
    }
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

QString plainText(const QLabel* label) {
    const QString text = label->text();
    const bool rich =
        label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) {
        return text;
    }
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The words of a label's text, as wrapping can never break them.
int widestWord(const QString& text, const QFontMetrics& metrics) {
    int widest = 0;
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    for (const QString& word : text.split(kSpaces, Qt::SkipEmptyParts)) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    return widest;
}

std::optional<QString> labelProblem(const QLabel* label) {
    if (label->text().isEmpty()) {
        return std::nullopt;
    }
    if (const auto* text = qobject_cast<const TextLabel*>(label); text && text->elideMode() != Qt::ElideNone) {
        return std::nullopt;  // cut on purpose, the whole text in its tooltip
    }
    const QString words = plainText(label);
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height() + kSlack) {
            return QStringLiteral("%1 needs %2 px of height at its width of %3, has %4")
                .arg(quoted(words))
                .arg(needed)
                .arg(label->width())
                .arg(label->height());
        }
        const int inset = 2 * label->margin();
        const int room = label->contentsRect().width() - inset - std::max(0, label->indent());
        const int widest = widestWord(words, label->fontMetrics());
        if (widest > room + kSlack) {
            return QStringLiteral("%1 has a word %2 px wide in %3 px").arg(quoted(words)).arg(widest).arg(room);
        }
        return std::nullopt;
    }
    const QSize needed = label->QLabel::sizeHint();
    if (needed.width() > label->width() + kSlack || needed.height() > label->height() + kSlack) {
        return QStringLiteral("%1 needs %2x%3, has %4x%5")
            .arg(quoted(words))
            .arg(needed.width())
            .arg(needed.height())
            .arg(label->width())
            .arg(label->height());
    }
    return std::nullopt;
}

std::optional<QString> buttonProblem(const QAbstractButton* button) {
    const QString text = QString(button->text()).remove(QLatin1Char('&'));
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QFontMetrics metrics = button->fontMetrics();
    int needed = metrics.horizontalAdvance(text);
    int room = button->width();
    if (qobject_cast<const QCheckBox*>(button) != nullptr || qobject_cast<const QRadioButton*>(button) != nullptr) {
        needed = button->sizeHint().width();
    } else if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        // Where the style (or a style sheet's padding) lets the words go.
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        option.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
        if (!push->icon().isNull()) {
            needed += push->iconSize().width() + kButtonPadding;
        }
    } else if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) {
            return std::nullopt;
        }
        if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tool->icon().isNull()) {
            needed += tool->iconSize().width() + kButtonPadding;
        }
    }
    if (needed > room + kSlack || metrics.height() > button->height() + kSlack) {
        return QStringLiteral("%1 needs %2 px across and %3 down, has %4x%5")
            .arg(quoted(text))
            .arg(needed)
            .arg(metrics.height())
            .arg(room)
            .arg(button->height());
    }
    return std::nullopt;
}

std::optional<QString> comboProblem(const QComboBox* combo) {
    const QString text = combo->currentText();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.currentText = text;
    option.frame = combo->hasFrame();
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int needed = combo->fontMetrics().horizontalAdvance(text);
    if (!combo->itemIcon(combo->currentIndex()).isNull()) {
        needed += combo->iconSize().width() + kButtonPadding;
    }
    if (needed > field.width() + kSlack) {
        return QStringLiteral("%1 needs %2 px, its field has %3").arg(quoted(text)).arg(needed).arg(field.width());
    }
    return std::nullopt;
}

std::optional<QString> ownProblem(const QWidget* widget) {
    const QVariant fits = widget->property(kFitsProperty);
    if (!fits.isValid() || fits.toBool()) {
        return std::nullopt;
    }
    const QString problem = widget->property(kProblemProperty).toString();
    return problem.isEmpty() ? QStringLiteral("its words do not fit") : problem;
}

// Whether `widget` shows words of its own, and so must not be drawn over by another such widget.
bool showsWords(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return !label->text().isEmpty();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return !button->text().isEmpty();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return !combo->currentText().isEmpty();
    }
    return widget->property(kFitsProperty).isValid();
}

bool isScrolledContent(const QWidget* parent) {
    const auto* area =
        parent->parentWidget() != nullptr ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    return area != nullptr && area->viewport() == parent;
}

struct Shown {
    QWidget* widget;
    QRect rect;  // in the root, as far as its parents let it show
};

using WidgetPair = std::pair<const QWidget*, const QWidget*>;

WidgetPair pairOf(const QWidget* a, const QWidget* b) {
    return a < b ? WidgetPair{a, b} : WidgetPair{b, a};
}

// The same words drawn twice in one place (a shadow under them, a second pass for weight) are one text.
constexpr qreal kSamePlace = 2;

bool sameText(const PaintedTextRecorder::Run& a, const PaintedTextRecorder::Run& b) {
    return a.text == b.text && std::abs(a.box.left() - b.box.left()) <= kSamePlace &&
           std::abs(a.box.top() - b.box.top()) <= kSamePlace;
}

// Runs of words drawn over each other, whichever widgets drew them: a widget that paints its own words can
// place two of them in one spot, which no comparison of widgets sees. One line for each pair of widgets (or
// for a widget with itself) that `named` does not name already.
QStringList paintedOverlaps(QWidget* root, std::set<WidgetPair>& named) {
    QStringList found;
    const std::vector<PaintedTextRecorder::Run> runs = PaintedTextRecorder::record(root);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        for (std::size_t j = i + 1; j < runs.size(); ++j) {
            const PaintedTextRecorder::Run& a = runs[i];
            const PaintedTextRecorder::Run& b = runs[j];
            const QRectF both = a.box.intersected(b.box);
            if (both.width() <= kSlack || both.height() <= kSlack || sameText(a, b)) {
                continue;
            }
            const QWidget* first = a.widget != nullptr ? a.widget : root;
            const QWidget* second = b.widget != nullptr ? b.widget : root;
            if (!named.insert(pairOf(first, second)).second) {
                continue;
            }
            const QString overlap =
                QStringLiteral(" are drawn over each other (%1x%2)").arg(qCeil(both.width())).arg(qCeil(both.height()));
            if (first == second) {
                found << pathOf(first, root) + QStringLiteral(": ") + quoted(a.text) + QStringLiteral(" and ") +
                             quoted(b.text) + overlap;
            } else {
                found << pathOf(first, root) + QLatin1Char(' ') + quoted(a.text) + QStringLiteral(" and ") +
                             pathOf(second, root) + QLatin1Char(' ') + quoted(b.text) + overlap;
            }
        }
    }
    return found;
}

}  // namespace

QString pathOf(const QWidget* widget, const QWidget* root) {
    QStringList names;
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        names.prepend(at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                                 : at->objectName());
        if (at == root) {
            break;
        }
    }
    return names.join(QLatin1Char('/'));
}

QStringList problems(QWidget* root) {
    QStringList found;
    std::vector<Shown> shown;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : std::as_const(widgets)) {
        if ((widget != root && !widget->isVisibleTo(root)) || widget->width() <= 0 || widget->height() <= 0 ||
            !showsWords(widget)) {
            continue;
        }
        std::optional<QString> problem;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            problem = labelProblem(label);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            problem = buttonProblem(button);
        } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            problem = comboProblem(combo);
        }
        if (!problem) {
            problem = ownProblem(widget);
        }
        if (problem) {
            found << pathOf(widget, root) + QStringLiteral(": ") + *problem;
        }

        // How much of it its parents let show. Content of a scrolled area may run past the view (it scrolls
        // into it), so only what lies outside the area's content counts as cut; what shows is clipped by the
        // view as well.
        const QRect whole(widget->mapTo(root, QPoint(0, 0)), widget->size());
        QRect visible = whole;
        QRect kept = whole;
        const QWidget* cutBy = nullptr;
        bool scrolled = false;
        for (const QWidget* parent = widget->parentWidget(); parent != nullptr && widget != root;
             parent = parent->parentWidget()) {
            scrolled = scrolled || isScrolledContent(parent);
            const QRect area(parent->mapTo(root, QPoint(0, 0)), parent->size());
            visible = visible.intersected(area);
            if (!scrolled) {
                const QRect inside = kept.intersected(area);
                if (cutBy == nullptr &&
                    (inside.width() < kept.width() - kSlack || inside.height() < kept.height() - kSlack)) {
                    cutBy = parent;
                }
                kept = inside;
            }
            if (parent == root) {
                break;
            }
        }
        if (cutBy != nullptr && !problem) {
            found << pathOf(widget, root) + QStringLiteral(": runs out of ") + pathOf(cutBy, root) +
                         QStringLiteral(" (%1x%2 of %3x%4 shows)")
                             .arg(kept.width())
                             .arg(kept.height())
                             .arg(whole.width())
                             .arg(whole.height());
        }
        if (!visible.isEmpty()) {
            shown.push_back({widget, visible});
        }
    }

    std::set<WidgetPair> overlapping;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Shown& a = shown[i];
            const Shown& b = shown[j];
            if (a.widget->isAncestorOf(b.widget) || b.widget->isAncestorOf(a.widget)) {
                continue;
            }
            const QRect both = a.rect.intersected(b.rect);
            if (both.width() > kSlack && both.height() > kSlack) {
                found << pathOf(a.widget, root) + QStringLiteral(" and ") + pathOf(b.widget, root) +
                             QStringLiteral(" overlap by %1x%2").arg(both.width()).arg(both.height());
                overlapping.insert(pairOf(a.widget, b.widget));
            }
        }
    }
    found << paintedOverlaps(root, overlapping);
    return found;
}

}  // namespace TextFit
