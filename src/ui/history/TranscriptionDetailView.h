#pragma once

#include "cleanup/ReplacementSuggestion.h"
#include "core/RecordingSound.h"
#include "ui/dictionary/SuggestionSheetItem.h"
#include "ui/history/AudioPlayerView.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AudioPlayerView;
class Clock;
class DateAndActionsRow;
class MetadataCard;
class ModelContext;
class NotificationManager;
class QDialog;
class QGridLayout;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class SelectableTextView;
class StatusBadge;
class TextLabel;
class Transcription;
struct ViewEnvironment;

// The right-hand pane of the history for one entry: its date and actions (Edit, Copy, Share, Delete,
// and a thumbs-up or thumbs-down rating), its status and model, its metrics, its text and, while the
// recording is on disk, a player. The pane follows its record live. Edits and ratings are saved at
// once; when a save fails, a rating goes back to what it was and an edit stays open, and a note says so.
// An entry without a transcript has nothing to copy, share, edit or rate: a failed one shows why it
// failed, with Retry while its recording can be read, and one still being transcribed (or transcribed
// again by a retry) says so. Until the store has taken the entry (a full disk), its badge says "Not Saved
// Yet", and it follows the store's saves to the stored state.
class TranscriptionDetailView : public QWidget {
    Q_OBJECT

public:
    // What the pane uses beyond its record; tests replace the sheets and the player's loader.
    struct Services {
        ModelContext& context;
        Clock& clock;
        NotificationManager& notes;
        // Shows the learned-rule sheet for an offer and answers it (null when nothing is shown); `onCommit`
        // gets the number of rules added, only when they were saved.
        std::function<QDialog*(QWidget* parent, const SuggestionSheetItem& item, std::function<void(int)> onCommit)>
            presentSuggestions;
        // Shows the add-to-dictionary sheet for a word.
        std::function<void(QWidget* parent, const QString& word)> presentAddToDictionary;
        AudioPlayerView::Loader audioLoader;
        // Transcribes a failed entry's recording again, leaving the new text in the entry.
        std::function<void(Transcription* entry)> retry;

        // The real sheets, the process's notes and the default player.
        static Services standard(const ViewEnvironment& environment);
    };

    // How long "Copied!" stays.
    static constexpr double kCopiedSeconds = 1.5;
    static constexpr int kEditorMinimumHeight = 150;

    TranscriptionDetailView(Transcription* record, Services services, std::function<void()> onDelete,
                            QWidget* parent = nullptr);
    ~TranscriptionDetailView() override;

    Transcription* record() const { return m_record; }
    bool isEditing() const { return m_isEditing; }
    bool showsCopiedIndicator() const { return m_showCopiedIndicator; }

    void enterEditMode();
    void cancelEdit();
    void saveEdit();
    void copyText();
    void share();
    void rateUp();
    void rateDown();
    void retry();

    // The text "Save" stores: the editor's text trimmed of white space and line breaks.
    QString trimmedEditedText() const;

    QPushButton* editButton() const { return m_edit; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* shareButton() const { return m_share; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    QToolButton* thumbsUpButton() const { return m_thumbsUp; }
    QToolButton* thumbsDownButton() const { return m_thumbsDown; }
    QPlainTextEdit* editor() const { return m_editor; }
    SelectableTextView* transcript() const { return m_transcript; }
    // The transcript section's heading: "Transcription", or "What Went Wrong" for a failed entry.
    TextLabel* transcriptHeading() const { return m_transcriptHeading; }
    // In place of the transcript when there is none: why the entry failed, or that it is being transcribed.
    TextLabel* stateNote() const { return m_stateNote; }
    StatusBadge* statusBadge() const { return m_badge; }
    TextLabel* dateLabel() const { return m_date; }
    DateAndActionsRow* dateAndActionsRow() const { return m_topRow; }
    TextLabel* modelLabel() const { return m_model; }
    TextLabel* characterCounter() const { return m_counter; }
    // The metric cards in their grid order.
    QList<MetadataCard*> metricCards() const;
    // The player, while the recording exists.
    AudioPlayerView* audioPlayer() const { return m_player; }

    // The offer of learned rules whose sheet is open, if any.
    const std::optional<SuggestionSheetItem>& suggestionItem() const { return m_suggestionItem; }

    // The detail's long date and short time in the user's locale, by one formatter made on first use.
    static QString formattedDate(const QDateTime& timestamp);
    // Sharing a text: the mail composer with the text as the message.
    static QUrl shareUrl(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(class QVBoxLayout* column);
    void buildTranscript(QVBoxLayout* column);
    void refresh();
    // The status badge, which also says whether the store has the entry yet.
    void refreshBadge();
    void refreshMetrics();
    void refreshAudio();
    void refreshEditing();
    void refreshState();
    // What the recording of an entry without words held, as far as it is known; unknown for any other.
    RecordingSound recordingSound() const;
    void fitActionLabels();
    void placeRating(int room);
    // Copy's word, or none while the actions show their symbols alone.
    void refreshCopyLabel();
    void refreshCopyButton();
    void refreshRating();
    void restyle();
    void rate(qint64 pressed);
    void setCopiedIndicator(bool shown);
    void learnFrom(const QString& previous, const QString& current);

    Transcription* m_record;
    class QScrollArea* m_scroll = nullptr;
    Services m_services;
    std::function<void()> m_onDelete;
    bool m_isEditing = false;
    bool m_showCopiedIndicator = false;
    // The header's actions show their symbols without their words.
    bool m_compactActions = false;
    qint64 m_copyPresses = 0;
    std::optional<SuggestionSheetItem> m_suggestionItem;

    TextLabel* m_date = nullptr;
    DateAndActionsRow* m_topRow = nullptr;
    QWidget* m_buttons = nullptr;
    QWidget* m_trailing = nullptr;
    QHBoxLayout* m_trailingRow = nullptr;
    QWidget* m_rating = nullptr;  // the thumbs, beside the buttons or at the end of the status line
    QHBoxLayout* m_badgeRow = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_share = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QToolButton* m_thumbsUp = nullptr;
    QToolButton* m_thumbsDown = nullptr;
    StatusBadge* m_badge = nullptr;
    TextLabel* m_model = nullptr;
    QGridLayout* m_metrics = nullptr;
    TextLabel* m_counter = nullptr;
    TextLabel* m_transcriptHeading = nullptr;
    QWidget* m_statePanel = nullptr;
    class SymbolView* m_stateSymbol = nullptr;
    TextLabel* m_stateNote = nullptr;
    QWidget* m_transcriptPanel = nullptr;
    SelectableTextView* m_transcript = nullptr;
    QWidget* m_editorPanel = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QWidget* m_audioSection = nullptr;
    AudioPlayerView* m_player = nullptr;
    QString m_playerPath;
};
