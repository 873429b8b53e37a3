#include "ui/history/TranscriptionRowDelegate.h"

#include "audio/RecordingSounds.h"
#include "core/NoWordsStory.h"
#include "core/TranscriptionStatus.h"
#include "platform/base/DateFormatter.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"
#include "ui/history/TranscriptionListModel.h"
#include "ui/history/TranscriptionMetrics.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace {

// The selection plate sits a little inside the row, with rounded corners, as in a sidebar list.
constexpr int kPlateInset = 6;
constexpr qreal kPlateRadius = 6;
constexpr int kBadgePaddingHorizontal = 6;
constexpr int kBadgePaddingVertical = 2;
constexpr qreal kRowBadgeRadius = 4;
// The length badge on a chosen row: a shade of black over the selection.
constexpr qreal kSelectedBadgeShade = 0.2;
constexpr int kItemSpacing = 6;
constexpr qreal kStatusSymbolShare = 0.85;
// A row's separator: the separator colour at half strength.
constexpr qreal kSeparatorOpacity = 0.5;
// More characters than a line of the narrowest letters holds at the list's widest: whether a text needs a
// second line is decided within them.
constexpr qsizetype kMeasuredCharacters = 400;
// Measuring starts this many characters past what a line of average letters holds.
constexpr qsizetype kMeasuringSlack = 8;

QColor toneColour(TranscriptionStatusStyle::Tone tone, const QPalette& palette) {
    switch (tone) {
    case TranscriptionStatusStyle::Tone::green:
        return QVColors::hue(QVColors::Hue::green, palette);
    case TranscriptionStatusStyle::Tone::red:
        return QVColors::hue(QVColors::Hue::red, palette);
    case TranscriptionStatusStyle::Tone::orange:
        return QVColors::hue(QVColors::Hue::orange, palette);
    case TranscriptionStatusStyle::Tone::secondary:
        break;
    }
    return QVColors::tone(QVColors::Tone::secondary, palette);
}

int lineHeight(TextStyle style) {
    return QFontMetrics(TextStyles::font(style)).height();
}

const DateFormatter& dateFormatter() {
    static const DateFormatter formatter(DateFormatter::Style::medium, DateFormatter::Style::shortStyle);
    return formatter;
}

const DateFormatter& timeFormatter() {
    static const DateFormatter formatter(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
    return formatter;
}

// What the recording of an entry without words held, as far as it is known (asking starts its measurement).
RecordingSound soundOf(const TranscriptionSummary& entry) {
    if (!hasNoWords(entry.transcriptionStatus, entry.text)) {
        return RecordingSound::unknown;
    }
    return RecordingSounds::shared().soundOf(entry.id, entry.audioFileURL);
}

// What an entry without text is doing, shown where its text would be; and what one whose text a retry is
// about to replace is doing, shown in place of that text.
std::optional<QString> stateWordOf(const TranscriptionSummary& entry) {
    if (isBeingTranscribed(entry.transcriptionStatus, entry.text)) {
        return kTranscribingWord;
    }
    if (isBeingTranscribedAgain(entry.transcriptionStatus, entry.text)) {
        return kTranscribingAgainWords;
    }
    if (hasNoWords(entry.transcriptionStatus, entry.text)) {
        return NoWordsStory::of(soundOf(entry)).text();
    }
    return std::nullopt;
}

// The lines a note takes at `width`, wrapped as the row draws it.
int noteLines(const QString& note, int width) {
    QTextLayout layout(note, TextStyles::font(TextStyle::body));
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    layout.beginLayout();
    int lines = 0;
    while (lines < TranscriptionRowDelegate::kNoteLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(std::max(width, 1));
        ++lines;
    }
    layout.endLayout();
    return lines;
}

}  // namespace

TranscriptionRowDelegate::TranscriptionRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    // The first time, ICU takes longer to open the date formatter than the first rows take to paint: it is
    // opened on a worker while the list is built and laid out, and the first date waits for it only if it
    // is not ready by then.
    static std::once_flag opening;
    std::call_once(opening, [] {
        QThreadPool::globalInstance()->start([] {
            dateFormatter();
            timeFormatter();
        });
    });
}

TranscriptionRowDelegate::Content TranscriptionRowDelegate::content(const TranscriptionSummary& entry,
                                                                    HistoryGrouping::Group listedUnder) {
    Content content;
    content.status =
        TranscriptionStatusStyle::forEntry(entry.transcriptionStatus, entry.text, soundOf(entry), entry.notSavedYet);
    const bool headerSaysTheDay =
        listedUnder == HistoryGrouping::Group::today || listedUnder == HistoryGrouping::Group::yesterday;
    content.date = headerSaysTheDay ? formattedTime(entry.timestamp) : formattedDate(entry.timestamp);
    if (entry.duration > 0) {
        content.lengthBadge = TranscriptionMetrics::formatDuration(entry.duration);
    }
    content.text = entry.text;
    content.stateWord = stateWordOf(entry);
    content.modelName = entry.transcriptionModelName;
    if (entry.notSavedYet) {
        content.savedMark = kNotSavedYetWords;
    }
    if (entry.transcriptionDuration && *entry.transcriptionDuration > 0) {
        content.processingTime =
            QStringLiteral("· ") + TranscriptionMetrics::formatProcessingTime(*entry.transcriptionDuration);
    }
    return content;
}

QString TranscriptionRowDelegate::Content::footer() const {
    // One space each side of the dot: the line reads as one phrase, "Whisper Lite · 0.9s".
    QStringList parts;
    if (modelName) {
        parts << *modelName;
    }
    if (processingTime) {
        parts << *processingTime;
    }
    return parts.join(u' ');
}

QString TranscriptionRowDelegate::Content::dateLine() const {
    return savedMark ? date + QStringLiteral(" · ") + *savedMark : date;
}

QString TranscriptionRowDelegate::formattedDate(const QDateTime& timestamp) {
    return dateFormatter().string(timestamp);
}

QString TranscriptionRowDelegate::formattedTime(const QDateTime& timestamp) {
    return timeFormatter().string(timestamp);
}

int TranscriptionRowDelegate::textLines(const QString& text, int width) {
    if (text.isEmpty()) {
        return 0;
    }
    // Only the start matters: anything past two lines is cut off anyway.
    const qsizetype measurable = std::min(text.size(), kMeasuredCharacters);
    if (QStringView(text).left(measurable).contains(u'\n')) {
        return kTextLines;
    }
    // Shaping the text is what costs, and grows with its length: a start a little longer than a line is
    // measured first, and a longer one only while the start still fits, so that a long dictation is decided
    // on about a line of it.
    const QFontMetrics metrics(TextStyles::font(TextStyle::body));
    qsizetype length = width / std::max(metrics.averageCharWidth(), 1) + kMeasuringSlack;
    while (true) {
        length = std::min(length, measurable);
        if (length < measurable && text.at(length - 1).isHighSurrogate()) {
            ++length;
        }
        if (metrics.horizontalAdvance(text.left(length)) > width) {
            return kTextLines;
        }
        if (length == measurable) {
            return 1;
        }
        length *= 2;
    }
}

QSize TranscriptionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view != nullptr ? view->viewport()->width() : option.rect.width();
    const auto* model = qobject_cast<const TranscriptionListModel*>(index.model());
    const TranscriptionSummary* entry = model != nullptr ? model->summaryAt(index.row()) : nullptr;
    if (entry == nullptr) {
        return {width, kHeaderHeight};
    }
    const int lines = cachedTextLines(*entry, width - 2 * kRowInsetHorizontal);
    int height = 2 * (kRowInsetVertical + kPaddingVertical) + lineHeight(TextStyle::caption) + kLineSpacing +
                 lineHeight(TextStyle::caption2);
    if (lines > 0) {
        height += lines * lineHeight(TextStyle::body) + kLineSpacing;
    }
    return {width, height};
}

int TranscriptionRowDelegate::cachedTextLines(const TranscriptionSummary& entry, int width) const {
    // The list asks for every row's height whenever it lays itself out again (a dictation arriving at the
    // top of a long list): measuring text is far too slow for that, looking it up is not.
    const std::optional<QString> note = stateWordOf(entry);
    const QString text = note.value_or(entry.text);
    const std::size_t textHash = qHash(text);
    const auto found = m_lineCache.constFind(entry.id);
    if (found != m_lineCache.constEnd() && found->width == width && found->textHash == textHash) {
        return found->lines;
    }
    const int lines = note ? noteLines(*note, width) : textLines(text, width);
    m_lineCache.insert(entry.id, LineCount{width, textHash, lines});
    return lines;
}

void TranscriptionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    if (index.data(TranscriptionListModel::IsHeaderRole).toBool()) {
        paintHeader(painter, option, index.data().toString());
        return;
    }
    const auto* model = qobject_cast<const TranscriptionListModel*>(index.model());
    if (const TranscriptionSummary* entry = model != nullptr ? model->summaryAt(index.row()) : nullptr) {
        paintEntry(painter, option, index, *entry);
    }
}

void TranscriptionRowDelegate::paintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QString& label) const {
    painter->save();
    QFont font = TextStyles::font(TextStyle::subheadline);
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    painter->setPen(QVColors::tone(QVColors::Tone::secondary,
                                   option.widget != nullptr ? option.widget->window()->palette() : option.palette));
    const QRect area = option.rect.adjusted(kRowInsetHorizontal + kPlateInset / 2, 0, -kRowInsetHorizontal, -4);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignBottom, label);
    painter->restore();
}

void TranscriptionRowDelegate::paintEntry(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index, const TranscriptionSummary& entry) const {
    const auto* model = qobject_cast<const TranscriptionListModel*>(index.model());
    const Content row = content(entry, model != nullptr ? model->groupAt(index.row()) : HistoryGrouping::Group::older);
    // The window's palette: the list's own is bent by its style sheet.
    const QPalette palette = option.widget != nullptr ? option.widget->window()->palette() : option.palette;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // Separators above the first row of a group and below every row.
    const QColor separator = QVColors::faded(Appearance::separatorColor(palette), kSeparatorOpacity);
    const int left = option.rect.left() + kRowInsetHorizontal;
    const int right = option.rect.right() - kRowInsetHorizontal;
    painter->setPen(QPen(separator, 1));
    painter->drawLine(QPointF(left, option.rect.bottom() + 0.5), QPointF(right, option.rect.bottom() + 0.5));
    const QModelIndex above = index.sibling(index.row() - 1, 0);
    if (above.isValid() && above.data(TranscriptionListModel::IsHeaderRole).toBool()) {
        painter->drawLine(QPointF(left, option.rect.top() + 0.5), QPointF(right, option.rect.top() + 0.5));
    }

    if (selected) {
        QPainterPath plate;
        plate.addRoundedRect(QRectF(option.rect.adjusted(kPlateInset, 2, -kPlateInset, -2)), kPlateRadius,
                             kPlateRadius);
        painter->fillPath(plate, palette.color(QPalette::Highlight));
    }
    const QColor primary = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::WindowText);
    const auto secondaryOf = [&](QVColors::Tone tone) {
        return selected ? QVColors::selectedTone(tone, palette) : QVColors::tone(tone, palette);
    };

    const QRect inner = option.rect.adjusted(kRowInsetHorizontal, kRowInsetVertical + kPaddingVertical,
                                             -kRowInsetHorizontal, -(kRowInsetVertical + kPaddingVertical));
    int y = inner.top();

    // First line: status, date, length badge at the far end.
    const QFont caption = TextStyles::font(TextStyle::caption);
    const QFont caption2 = TextStyles::font(TextStyle::caption2);
    const int firstHeight = lineHeight(TextStyle::caption);
    int x = inner.left();
    const QColor statusColour =
        selected ? palette.color(QPalette::HighlightedText) : toneColour(row.status.tone, palette);
    // As tall as the date's letters with their descenders: a status read at a glance, not a dot.
    const int symbolSize = qRound(QFontMetrics(caption).height() * kStatusSymbolShare);
    Symbol::paint(*painter, row.status.symbol, QRectF(x, y + (firstHeight - symbolSize) / 2.0, symbolSize, symbolSize),
                  statusColour);
    // The gaps and the badge's room grow with the words they separate.
    const int itemSpacing = TextStyles::scaled(kItemSpacing);
    x += symbolSize + itemSpacing;
    int badgeLeft = inner.right() + 1;
    if (row.lengthBadge) {
        const QFontMetrics metrics(caption2);
        const int badgeWidth =
            metrics.horizontalAdvance(*row.lengthBadge) + 2 * TextStyles::scaled(kBadgePaddingHorizontal);
        const int badgeHeight = metrics.height() + 2 * TextStyles::scaled(kBadgePaddingVertical);
        const QRectF badge(inner.right() + 1 - badgeWidth, y + (firstHeight - badgeHeight) / 2.0, badgeWidth,
                           badgeHeight);
        QPainterPath path;
        path.addRoundedRect(badge, kRowBadgeRadius, kRowBadgeRadius);
        QColor plate = palette.color(QPalette::Base);
        if (selected) {
            // Darker than the selection, never lighter: the length on it keeps the contrast it has there.
            plate = QVColors::over(QVColors::withAlpha(Qt::black, kSelectedBadgeShade), QVColors::accent(palette));
        }
        painter->fillPath(path, plate);
        painter->setFont(caption2);
        painter->setPen(secondaryOf(QVColors::Tone::secondary));
        painter->drawText(badge, Qt::AlignCenter, *row.lengthBadge);
        badgeLeft = static_cast<int>(badge.left());
    }
    painter->setFont(caption);
    painter->setPen(secondaryOf(QVColors::Tone::secondary));
    const QRect dateArea(x, y, std::max(badgeLeft - itemSpacing - x, 0), firstHeight);
    painter->drawText(dateArea, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(caption).elidedText(row.dateLine(), Qt::ElideRight, dateArea.width()));
    y += firstHeight + kLineSpacing;

    // Second line: up to two lines of the text, the rest cut off (a note in its place whole); never more than
    // the row was made tall
    // for, so that the small print below stays inside it whatever width the row was measured at.
    const int fixedHeight = firstHeight + kLineSpacing + lineHeight(TextStyle::caption2);
    const int room = (inner.height() - fixedHeight - kLineSpacing) / std::max(lineHeight(TextStyle::body), 1);
    const int lines = std::min(cachedTextLines(entry, inner.width()), std::max(room, 0));
    if (lines > 0) {
        const QFont body = TextStyles::font(TextStyle::body);
        const QFontMetrics metrics(body);
        painter->setFont(body);
        // The state word of an entry without text is no text: it reads quieter than one.
        const QString text = row.stateWord.value_or(row.text);
        painter->setPen(row.stateWord ? secondaryOf(QVColors::Tone::secondary) : primary);
        // A line feed is no break to QTextLayout; the line separator is, and keeps every index in place.
        QString laidOut = text.left(2000);
        laidOut.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(laidOut, body);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(textOption);
        layout.beginLayout();
        int drawn = 0;
        while (drawn < lines) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(inner.width());
            line.setPosition(QPointF(0, drawn * metrics.height()));
            ++drawn;
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const bool last = i == layout.lineCount() - 1;
            QString shown = text.mid(line.textStart(), line.textLength());
            if (last && line.textStart() + line.textLength() < text.size()) {
                // The last line shown carries on into what is cut off, ending in an ellipsis.
                shown = text.mid(line.textStart(), 500);
                shown.replace(u'\n', u' ');
                shown = metrics.elidedText(shown, Qt::ElideRight, inner.width());
            }
            painter->drawText(QPoint(inner.left(), y + i * metrics.height() + metrics.ascent()), shown.trimmed());
        }
        y += lines * metrics.height() + kLineSpacing;
    }

    // Third line: model and processing time.
    const QString footer = row.footer();
    if (!footer.isEmpty()) {
        painter->setFont(caption2);
        painter->setPen(secondaryOf(QVColors::Tone::tertiary));
        const QString& text = footer;
        painter->drawText(QRect(inner.left(), y, inner.width(), lineHeight(TextStyle::caption2)),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(caption2).elidedText(text, Qt::ElideRight, inner.width()));
    }
    painter->restore();
}
