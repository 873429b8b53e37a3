#pragma once

#include "core/NoWordsStory.h"
#include "core/Transcription.h"

#include <QAbstractButton>
#include <QPointer>

#include <optional>

class Clock;
class ModelContext;
class ReadFailureNote;

// The tray popup's view of the newest history entry, whatever its status: "Last Transcription", its
// text in up to three lines, and a click anywhere copies the whole text, confirmed by "Copied!" for
// 1.5 s. A failed entry shows why it failed, and one a retry transcribes again says so; neither offers
// that sentence to copy. Follows every save of the store, and a dictation the full disk keeps in memory, marked as not
// saved yet; takes no space while the history is empty. A history that
// cannot be read keeps the entry shown, with "Could not read the newest transcription" under it.
class LastTranscriptionPreview : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double kCopiedSeconds = 1.5;
    static constexpr int kMaximumLines = 3;
    // For the app's own note where a dictation has no words of its own.
    static constexpr int kNoteLines = 6;

    LastTranscriptionPreview(ModelContext& context, Clock& clock, QWidget* parent = nullptr);

    // The entry shown, or null when the history is empty.
    Transcription* entry() const { return m_entry; }
    bool isCopied() const { return m_copied; }
    // "Last Transcription", with "Not Saved Yet" after it while the store has not taken the entry.
    QString titleText() const;
    // The title as drawn at the preview's width: on one line beside the caption where it fits there, else
    // with "Not Saved Yet" on a line of its own under it.
    QStringList titleLines() const;
    // Empty while the newest entry has no text to copy.
    QString captionText() const;
    // Where the caption is drawn: at the end of the title's first line.
    QRect captionRect() const;
    // The text as drawn, cut to three lines.
    QString shownText() const;
    bool showsReadFailure() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    // What the newest entry came to, when it came to no words (its recording may be measured only later).
    void refreshNoWordsStory();
    void copy();
    // At the bottom, under the text.
    void placeReadFailure();
    // The title's first line, across the whole width: the caption ends it.
    QRect titleRow() const;
    QString elided(int width) const;
    QStringList titleLines(int width) const;
    // The room the caption keeps at the end of the first line, whichever of its words shows.
    int captionRoom() const;
    bool hasText() const;

    ModelContext& m_context;
    Clock& m_clock;
    QPointer<Transcription> m_entry;
    ReadFailureNote* m_readFailure;
    bool m_copied = false;
    bool m_hovered = false;
    std::optional<NoWordsStory> m_noWordsStory;
};
