#pragma once

#include "platform/base/Clock.h"
#include "ui/common/Card.h"
#include "ui/common/CoalescedCall.h"

#include <QPointer>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <optional>

class AnimatedValue;
class ClampedText;
class Clock;
class LinkButton;
class ModelContext;
class NotificationCenter;
class QWidget;
class ReadFailureNote;
class TextLabel;
class Transcription;

// The dashboard's card of the newest history entry, whatever its status: its text in two lines (all of
// it after a click), how long ago it was made and its words, with buttons to copy the text and to show
// the entry in the History page. It follows every save of the store by itself (also a dictation the full
// disk keeps in memory, marked "Not Saved Yet" until it is stored), and marks a newly
// arrived entry with a green border that fades in and out. Its motions run only while it can be seen, and
// so does the age it shows ("12 sec. ago"), which moves on each time its words would change: every second
// for the first minute, then every minute, hour or day. A failed entry shows its message but no count of
// words and no Copy: the message is no transcript; one a retry transcribes again says so in its place. When the history
// cannot be read it keeps what it showed and says "Could not read the newest transcription".
class LastTranscriptionCard : public Card {
    Q_OBJECT

public:
    struct Services {
        ModelContext& context;
        Clock& clock;
        NotificationCenter& notifications;
        std::optional<QTimeZone> zone;  // the system's when absent
        // Whether the desktop wants animations: the text unfolds, "Copied!" fades in and out, the border
        // of a new entry fades. Off, each takes its new state at once.
        bool animates = false;
    };

    static constexpr double kCopiedSeconds = 1.5;
    // "Copy" and "Copied!" give way to each other this quickly.
    static constexpr double kCopiedSwapSeconds = 0.15;
    static constexpr double kHighlightSeconds = 2.0;
    // The History page is showing by then, ready to select the entry.
    static constexpr double kSelectDelaySeconds = 0.1;
    static constexpr int kCollapsedLines = 2;
    static constexpr double kBorderWidth = 2;

    LastTranscriptionCard(Services services, std::function<void()> onCopy, std::function<void()> onViewInHistory,
                          QWidget* parent = nullptr);
    ~LastTranscriptionCard() override;

    // Reads the newest entry again (done by itself after each save of the store).
    void refresh();

    // The newest entry's id, none while the history is empty.
    std::optional<QUuid> newestId() const { return m_newestId; }
    bool isExpanded() const;
    bool showsCopied() const { return m_showCopied; }
    bool isNew() const { return m_isNew; }
    // Empty while there is no text to show; "Not Saved Yet" after the age while the store has not taken
    // the entry (a full disk).
    QString timeText() const;
    QString wordCountText() const;
    bool showsPlaceholder() const;
    // The newest entry could not be read at the last look; the card shows what it showed before.
    bool showsReadFailure() const;
    QString placeholderText() const;
    ClampedText* textView() const { return m_text; }
    LinkButton* copyButton() const { return m_copy; }
    LinkButton* viewInHistoryButton() const { return m_viewInHistory; }
    double borderOpacity() const;
    // Whether any of the card's motions runs now.
    bool isMoving() const;
    // Whether the age shown is waiting to move on (only while the card is seen).
    bool isTimeScheduled() const { return m_timeTick.isPending(); }

    void copy();
    void viewInHistory();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCopied(bool copied);
    void highlight();
    void fadeBorder(double target);
    void updateTime();

    Services m_services;
    std::function<void()> m_onCopy;
    std::function<void()> m_onViewInHistory;
    QPointer<Transcription> m_entry;
    std::optional<QUuid> m_newestId;
    bool m_hasRead = false;
    bool m_showCopied = false;
    bool m_isNew = false;

    TextLabel* m_time;
    ClampedText* m_text;
    QWidget* m_actions;
    LinkButton* m_copy;
    LinkButton* m_viewInHistory;
    TextLabel* m_words;
    TextLabel* m_placeholder;
    ReadFailureNote* m_readFailure;
    QWidget* m_border;
    AnimatedValue* m_borderOpacity;
    AnimatedValue* m_copiedSwap;
    CoalescedCall m_refresh;
    ScheduledCall m_timeTick;
};
