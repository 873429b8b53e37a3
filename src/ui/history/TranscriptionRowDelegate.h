#pragma once

#include "ui/history/HistoryGrouping.h"
#include "ui/history/TranscriptionStatusStyle.h"
#include "ui/history/TranscriptionSummary.h"

#include <QHash>
#include <QStyledItemDelegate>
#include <QUuid>

#include <optional>

// Draws the rows of the history list. An entry row shows its status symbol and date with the recording
// length at the far end, up to two lines of its text, and the model and processing time in small print;
// a header row shows its group's name. It is a pure view of the row's values: it keeps no state and
// takes no input.
class TranscriptionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Around each entry row, inside the list.
    static constexpr int kRowInsetVertical = 4;
    static constexpr int kRowInsetHorizontal = 12;
    // Inside the row, above and below its lines, and between them.
    static constexpr int kPaddingVertical = 8;
    static constexpr int kLineSpacing = 6;
    static constexpr int kTextLines = 2;
    // A note in place of the text is the app's advice, not a preview of words: it shows whole, up to this.
    static constexpr int kNoteLines = 5;
    static constexpr int kHeaderHeight = 30;

    // What one entry row shows, as text.
    struct Content {
        TranscriptionStatusStyle status;
        QString date;
        // In place of the text, quieter, what an entry without text is doing or what became of it:
        // "Transcribing…" while pending, and once finished without words, its NoWordsStory.
        std::optional<QString> stateWord;
        // "m:ss", only for a recording longer than 0 s.
        std::optional<QString> lengthBadge;
        // Empty: no text line.
        QString text;
        // The model name, when there is one.
        std::optional<QString> modelName;
        // "· 2.3s", when the processing time is above 0.
        std::optional<QString> processingTime;

        // "Not Saved Yet" while the store has not taken what the row shows (a full disk).
        std::optional<QString> savedMark;

        // The third line as drawn: the model and the processing time, a space apart.
        QString footer() const;
        // The first line's words as drawn: the date, and the mark after it.
        QString dateLine() const;
    };

    explicit TranscriptionRowDelegate(QObject* parent = nullptr);

    // `listedUnder` is the group whose header stands above the row: under "Today" and "Yesterday" the
    // header already says the day, so the row says only the time.
    static Content content(const TranscriptionSummary& entry, HistoryGrouping::Group listedUnder);
    // Medium date and short time in the user's locale and zone, by one formatter made on first use.
    static QString formattedDate(const QDateTime& timestamp);
    // The short time alone, the same way.
    static QString formattedTime(const QDateTime& timestamp);
    // How many lines the text takes at `width` in the body font: 0, 1 or 2 (more is cut off).
    static int textLines(const QString& text, int width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QString& label) const;
    void paintEntry(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const TranscriptionSummary& entry) const;
    int cachedTextLines(const TranscriptionSummary& entry, int width) const;

    struct LineCount {
        int width;
        std::size_t textHash;
        int lines;
    };
    mutable QHash<QUuid, LineCount> m_lineCache;
};
