#include "ui/history/TranscriptionDetailView.h"

#include "audio/RecordingSounds.h"
#include "cleanup/DictionaryLearningService.h"
#include "cleanup/TextDiffEngine.h"
#include "controller/TranscriptionState.h"
#include "core/NoWordsStory.h"
#include "core/NotificationManager.h"
#include "core/RecordingFiles.h"
#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "core/WordCount.h"
#include "platform/base/Clock.h"
#include "platform/base/DateFormatter.h"
#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"
#include "ui/common/Appearance.h"
#include "ui/common/ButtonStyle.h"
#include "ui/common/LinkOpener.h"
#include "ui/common/QVColors.h"
#include "ui/common/RoundedPanel.h"
#include "ui/common/Symbol.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/dictionary/AddToDictionarySheet.h"
#include "ui/dictionary/ReplacementSuggestionSheet.h"
#include "ui/history/DateAndActionsRow.h"
#include "ui/history/HeaderActionsRow.h"
#include "ui/history/MetadataCard.h"
#include "ui/history/SelectableTextView.h"
#include "ui/history/StatusBadge.h"
#include "ui/history/TranscriptionMetrics.h"
#include "ui/history/TranscriptionStatusStyle.h"

#include <QClipboard>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

QUELVOX_LOGGING_CATEGORY(lcHistoryDetail, "HistoryDetail")

namespace {

constexpr int kSectionSpacing = 20;
constexpr int kPanePadding = 16;
constexpr int kHeaderPadding = 16;
constexpr int kHeaderSpacing = 10;
constexpr int kTopRowSpacing = 6;
constexpr qreal kHeaderRadius = 12;
constexpr int kGridSpacing = 10;
constexpr int kTranscriptSpacing = 8;
constexpr int kTranscriptPadding = 12;
constexpr qreal kTranscriptRadius = 8;
constexpr int kEditorPadding = 8;
constexpr qreal kEditorOutline = 1.5;
constexpr int kRatingSymbolPixels = 12;
constexpr int kButtonSymbolPixels = 12;
constexpr int kStateSymbolPixels = 15;

enum class Content { transcript, failure, pending, noWords };

// What the entry holds in place of its text: a transcript, the reason it failed, nothing yet (or, while a
// retry runs, the text the retry is about to replace), or nothing at all because the dictation came to no
// words.
Content contentOf(const Transcription& record) {
    const std::optional<TranscriptionStatus> status =
        transcriptionStatusFromText(record.transcriptionStatus().value_or(QString()));
    if (status == TranscriptionStatus::failed) {
        return Content::failure;
    }
    if (status == TranscriptionStatus::pending) {
        return Content::pending;
    }
    if (hasNoWords(record.transcriptionStatus(), record.text())) {
        return Content::noWords;
    }
    return Content::transcript;
}

QColor separatorColour(const QPalette& palette) {
    return Appearance::separatorColor(palette);
}

}  // namespace

TranscriptionDetailView::Services TranscriptionDetailView::Services::standard(const ViewEnvironment& environment) {
    ModelContext& context = environment.modelContext;
    TranscriptionState& dictation = environment.transcriptionState;
    return Services{
        .context = context,
        .clock = environment.clock,
        .notes = NotificationManager::shared(),
        .presentSuggestions =
            [&context](QWidget* parent, const SuggestionSheetItem& item, std::function<void(int)> onCommit) {
                return ReplacementSuggestionSheet::present(item, context, std::move(onCommit), parent);
            },
        .presentAddToDictionary =
            [&context](QWidget* parent, const QString& word) { AddToDictionarySheet::present(word, context, parent); },
        .audioLoader = {},
        .retry = [&dictation](Transcription* entry) { dictation.retryTranscription(entry, false); },
    };
}

TranscriptionDetailView::TranscriptionDetailView(Transcription* record, Services services,
                                                 std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), m_record(record), m_services(std::move(services)), m_onDelete(std::move(onDelete)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->viewport()->installEventFilter(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPanePadding, kPanePadding, kPanePadding, kPanePadding);
    column->setSpacing(kSectionSpacing);
    buildHeader(column);

    auto* grid = new QWidget;
    m_metrics = new QGridLayout(grid);
    m_metrics->setContentsMargins(0, 0, 0, 0);
    m_metrics->setHorizontalSpacing(kGridSpacing);
    m_metrics->setVerticalSpacing(kGridSpacing);
    m_metrics->setColumnStretch(0, 1);
    m_metrics->setColumnStretch(1, 1);
    column->addWidget(grid);

    buildTranscript(column);

    m_audioSection = new QWidget;
    auto* audio = new QVBoxLayout(m_audioSection);
    audio->setContentsMargins(0, 0, 0, 0);
    audio->setSpacing(kTranscriptSpacing);
    audio->addWidget(new TextLabel(QStringLiteral("Audio Playback"), TextStyle::headline, QVColors::Tone::secondary));
    column->addWidget(m_audioSection);
    column->addStretch(1);
    scroll->setWidget(content);

    connect(m_record, &PersistentModel::changed, this, &TranscriptionDetailView::refresh);
    // Whether the store has the entry changes with no change to the entry itself: its save succeeds at
    // last, or fails.
    connect(&m_services.context, &ModelContext::didSave, this, &TranscriptionDetailView::refreshBadge);
    connect(&m_services.context, &ModelContext::saveFailed, this, &TranscriptionDetailView::refreshBadge);
    // What an entry without words says depends on its recording, which may be measured only now.
    connect(&RecordingSounds::shared(), &RecordingSounds::soundChanged, this, [this](const QUuid& id) {
        if (id == m_record->id()) {
            refresh();
        }
    });
    restyle();
    refresh();
}

TranscriptionDetailView::~TranscriptionDetailView() = default;

void TranscriptionDetailView::buildHeader(QVBoxLayout* column) {
    auto* header = new RoundedPanel(kHeaderRadius, RoundedPanel::halfControlBackground());
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding);
    rows->setSpacing(kHeaderSpacing);

    // The date keeps one line: when the pane is too narrow for it beside the actions, the actions go
    // under it (and only a pane narrower than the date itself cuts it, with an ellipsis).
    m_date = new TextLabel(QString(), TextStyle::title3);
    QFont bold = m_date->font();
    bold.setWeight(QFont::DemiBold);
    m_date->setFont(bold);
    m_date->setElideMode(Qt::ElideRight);

    m_buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(m_buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(kTopRowSpacing);
    m_edit = new QPushButton(QStringLiteral("Edit"));
    m_copy = new QPushButton(QStringLiteral("Copy"));
    m_share = new QPushButton(QStringLiteral("Share"));
    m_retry = new QPushButton(QStringLiteral("Retry"));
    m_retry->setToolTip(QStringLiteral("Transcribe the recording again"));
    m_delete = new QPushButton;
    m_delete->setToolTip(QStringLiteral("Delete this transcription"));
    m_delete->setAccessibleName(QStringLiteral("Delete transcription"));
    for (QPushButton* button : {m_retry, m_edit, m_copy, m_share, m_delete}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(TextStyles::scaled(kButtonSymbolPixels), TextStyles::scaled(kButtonSymbolPixels)));
        buttonRow->addWidget(button);
    }
    connect(m_edit, &QPushButton::clicked, this, &TranscriptionDetailView::enterEditMode);
    connect(m_copy, &QPushButton::clicked, this, &TranscriptionDetailView::copyText);
    connect(m_share, &QPushButton::clicked, this, &TranscriptionDetailView::share);
    connect(m_retry, &QPushButton::clicked, this, &TranscriptionDetailView::retry);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_onDelete) {
            m_onDelete();
        }
    });

    // At the trailing edge: the rating, or Cancel and Save while editing.
    auto* trailing = new QWidget;
    m_trailing = trailing;
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(kTopRowSpacing);
    m_rating = new QWidget;
    auto* rating = new QHBoxLayout(m_rating);
    rating->setContentsMargins(0, 0, 0, 0);
    rating->setSpacing(4);
    m_thumbsUp = new QToolButton;
    m_thumbsDown = new QToolButton;
    m_thumbsUp->setAccessibleName(QStringLiteral("Good transcription"));
    m_thumbsUp->setToolTip(m_thumbsUp->accessibleName());
    m_thumbsDown->setAccessibleName(QStringLiteral("Poor transcription"));
    m_thumbsDown->setToolTip(m_thumbsDown->accessibleName());
    for (QToolButton* button : {m_thumbsUp, m_thumbsDown}) {
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(
            QSize(TextStyles::scaled(kRatingSymbolPixels + 4), TextStyles::scaled(kRatingSymbolPixels + 4)));
        ButtonStyle::plain(button);
        rating->addWidget(button);
    }
    connect(m_thumbsUp, &QToolButton::clicked, this, &TranscriptionDetailView::rateUp);
    connect(m_thumbsDown, &QToolButton::clicked, this, &TranscriptionDetailView::rateDown);
    m_trailingRow = trailingRow;
    trailingRow->addWidget(m_rating);

    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_save = new QPushButton(QStringLiteral("Save"));
    for (QPushButton* button : {m_cancel, m_save}) {
        button->setCursor(Qt::PointingHandCursor);
        trailingRow->addWidget(button);
    }
    connect(m_cancel, &QPushButton::clicked, this, &TranscriptionDetailView::cancelEdit);
    connect(m_save, &QPushButton::clicked, this, &TranscriptionDetailView::saveEdit);

    auto* actions = new HeaderActionsRow(m_buttons, trailing, kTopRowSpacing, kHeaderSpacing);
    m_topRow = new DateAndActionsRow(m_date, actions, kTopRowSpacing, kHeaderSpacing);
    connect(m_topRow, &DateAndActionsRow::wrappedChanged, actions,
            [actions](bool wrapped) { actions->setButtonsCentred(!wrapped); });
    rows->addWidget(m_topRow);

    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    m_badge = new StatusBadge;
    second->addWidget(m_badge);
    m_model = new TextLabel(QString(), TextStyle::subheadline, QVColors::Tone::secondary);
    // A long model name in a narrow pane ends in an ellipsis rather than pushing the pane under its scroll bar.
    m_model->setElideMode(Qt::ElideRight);
    second->addWidget(m_model, 1);
    // The room the model's name takes when there is one: without it, the status stays under the date and a
    // rating moved onto this line stays at its end.
    second->addStretch();
    m_badgeRow = second;
    rows->addLayout(second);
    column->addWidget(header);
}

void TranscriptionDetailView::buildTranscript(QVBoxLayout* column) {
    auto* section = new QVBoxLayout;
    section->setSpacing(kTranscriptSpacing);
    auto* heading = new QHBoxLayout;
    m_transcriptHeading =
        new TextLabel(QStringLiteral("Transcription"), TextStyle::headline, QVColors::Tone::secondary);
    heading->addWidget(m_transcriptHeading);
    heading->addStretch(1);
    m_counter = new TextLabel(QString(), TextStyle::caption2, QVColors::Tone::tertiary);
    heading->addWidget(m_counter);
    section->addLayout(heading);

    auto* transcriptPanel = new RoundedPanel(kTranscriptRadius, RoundedPanel::textBackground());
    transcriptPanel->setOutline(separatorColour, 1);
    m_transcriptPanel = transcriptPanel;
    auto* transcriptLayout = new QVBoxLayout(m_transcriptPanel);
    transcriptLayout->setContentsMargins(kTranscriptPadding, kTranscriptPadding, kTranscriptPadding,
                                         kTranscriptPadding);
    m_transcript = new SelectableTextView(m_record->text(), [this](const QString& word) {
        if (m_services.presentAddToDictionary) {
            m_services.presentAddToDictionary(this, word);
        }
    });
    transcriptLayout->addWidget(m_transcript);
    section->addWidget(m_transcriptPanel);

    // No transcript: the reason of a failure in the failure's red, the wait of one being transcribed, or
    // what to check when nothing was heard.
    auto* statePanel = new RoundedPanel(kTranscriptRadius, RoundedPanel::halfControlBackground());
    statePanel->setOutline(separatorColour, 1);
    m_statePanel = statePanel;
    auto* stateRow = new QHBoxLayout(m_statePanel);
    stateRow->setContentsMargins(kTranscriptPadding, kTranscriptPadding, kTranscriptPadding, kTranscriptPadding);
    stateRow->setSpacing(8);
    m_stateSymbol = new SymbolView(QStringLiteral("exclamationmark.circle.fill"), kStateSymbolPixels);
    stateRow->addWidget(m_stateSymbol, 0, Qt::AlignTop);
    m_stateNote = new TextLabel(QString(), TextStyle::body);
    m_stateNote->setWordWrap(true);
    m_stateNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stateRow->addWidget(m_stateNote, 1);
    section->addWidget(m_statePanel);

    auto* editorPanel = new RoundedPanel(kTranscriptRadius, RoundedPanel::textBackground());
    editorPanel->setOutline([](const QPalette& palette) { return QVColors::accent(palette); }, kEditorOutline);
    m_editorPanel = editorPanel;
    auto* editorLayout = new QVBoxLayout(m_editorPanel);
    editorLayout->setContentsMargins(kEditorPadding, kEditorPadding, kEditorPadding, kEditorPadding);
    m_editor = new QPlainTextEdit;
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(TextStyles::font(TextStyle::body));
    m_editor->setMinimumHeight(kEditorMinimumHeight - 2 * kEditorPadding);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    editorLayout->addWidget(m_editor);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &TranscriptionDetailView::refreshEditing);
    section->addWidget(m_editorPanel);
    column->addLayout(section);
}

QString TranscriptionDetailView::formattedDate(const QDateTime& timestamp) {
    static const DateFormatter formatter(DateFormatter::Style::longStyle, DateFormatter::Style::shortStyle);
    return formatter.string(timestamp);
}

QList<MetadataCard*> TranscriptionDetailView::metricCards() const {
    QList<MetadataCard*> cards;
    for (int i = 0; i < m_metrics->count(); ++i) {
        if (auto* card = qobject_cast<MetadataCard*>(m_metrics->itemAt(i)->widget())) {
            cards.push_back(card);
        }
    }
    return cards;
}

void TranscriptionDetailView::refresh() {
    m_date->setText(formattedDate(m_record->timestamp()));
    refreshBadge();
    const std::optional<QString> model = m_record->transcriptionModelName();
    m_model->setVisible(model.has_value());
    m_model->setText(model ? QStringLiteral("· ") + *model : QString());
    m_transcript->setText(m_record->text());
    refreshRating();
    refreshEditing();  // and the metrics, which follow an edit under way
    refreshCopyButton();
    refreshAudio();
    refreshState();
    fitActionLabels();
}

void TranscriptionDetailView::refreshBadge() {
    m_badge->setStatus(TranscriptionStatusStyle::forEntry(m_record->transcriptionStatus(), m_record->text(),
                                                          recordingSound(), m_record->isNotSavedYet()));
}

void TranscriptionDetailView::refreshMetrics() {
    struct Metric {
        QString title;
        QString value;
        QString icon;
    };
    const qint64 words = WordCount::of(m_record->text());
    const qint64 perMinute = WordCount::perMinute(words, m_record->duration());
    // While editing, the text's figures are those of the edit, as Save would store them: the character
    // count above the editor follows it, and cards still counting the old text would contradict it.
    const qint64 editedWords = m_isEditing ? WordCount::of(m_editor->toPlainText()) : words;
    const qint64 editedPerMinute = m_isEditing ? WordCount::perMinute(editedWords, m_record->duration()) : perMinute;
    std::vector<Metric> metrics{{QStringLiteral("Duration"), TranscriptionMetrics::formatDuration(m_record->duration()),
                                 QStringLiteral("clock")}};
    if (const auto processing = m_record->transcriptionDuration(); processing && *processing > 0) {
        metrics.push_back({QStringLiteral("Processing"), TranscriptionMetrics::formatProcessingTime(*processing),
                           QStringLiteral("waveform")});
    }
    // A failed entry holds the reason it failed, not a transcript: its words are no words spoken; one still
    // being transcribed has none yet (and one transcribed again holds only what the retry replaces), and
    // "0 words" under one where nothing was heard would say less than its note does.
    const bool transcript = contentOf(*m_record) == Content::transcript;
    if (transcript) {
        metrics.push_back({QStringLiteral("Words"), QString::number(editedWords), QStringLiteral("textformat")});
    }
    // Which cards show is the stored text's to say: an edit that drops below a word a minute shows a speed
    // of 0 rather than taking a card away, so the editor under the cards does not jump as the user types.
    if (transcript && perMinute >= 1) {
        metrics.push_back({QStringLiteral("WPM"), QString::number(editedPerMinute), QStringLiteral("speedometer")});
    }

    const QList<MetadataCard*> current = metricCards();
    bool sameCards = current.size() == static_cast<qsizetype>(metrics.size());
    for (std::size_t i = 0; sameCards && i < metrics.size(); ++i) {
        sameCards = current[static_cast<qsizetype>(i)]->title() == metrics[i].title;
    }
    if (sameCards) {
        for (std::size_t i = 0; i < metrics.size(); ++i) {
            current[static_cast<qsizetype>(i)]->setValue(metrics[i].value);
        }
        return;
    }
    for (MetadataCard* card : current) {
        m_metrics->removeWidget(card);
        delete card;
    }
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        m_metrics->addWidget(new MetadataCard(metrics[i].title, metrics[i].value, metrics[i].icon),
                             static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
}

void TranscriptionDetailView::refreshAudio() {
    // The recording's existence is looked at afresh each time: a file removed meanwhile takes the player with it.
    const std::optional<QString> path = RecordingFiles::localPath(m_record->audioFileURL());
    const bool exists = path && QFileInfo(*path).isFile();
    if (exists && m_player != nullptr && m_playerPath == *path) {
        return;
    }
    const bool hadPlayer = m_player != nullptr;
    delete m_player;
    m_player = nullptr;
    m_playerPath.clear();
    m_audioSection->setVisible(exists);
    if (exists) {
        m_playerPath = *path;
        m_player = new AudioPlayerView(*path, m_services.clock, m_services.audioLoader);
        m_audioSection->layout()->addWidget(m_player);
        // Whether the recording can be read is known once the player has tried it: Retry follows.
        connect(m_player, &AudioPlayerView::loaded, this, &TranscriptionDetailView::refreshState);
    }
    if (hadPlayer != (m_player != nullptr) && m_statePanel != nullptr) {
        refreshState();
    }
}

void TranscriptionDetailView::refreshEditing() {
    m_editorPanel->setVisible(m_isEditing);
    m_counter->setVisible(m_isEditing);
    // The buttons' group goes as a whole, so that it takes no room beside Cancel and Save.
    m_buttons->setVisible(!m_isEditing);
    m_cancel->setVisible(m_isEditing);
    m_save->setVisible(m_isEditing);
    refreshState();
    refreshMetrics();
    if (m_isEditing) {
        m_counter->setText(QString::number(TranscriptionMetrics::characterCount(m_editor->toPlainText())) +
                           QStringLiteral(" characters"));
        m_save->setEnabled(trimmedEditedText() != m_record->text());
    }
}

void TranscriptionDetailView::refreshState() {
    const Content content = contentOf(*m_record);
    const bool transcript = content == Content::transcript;
    const bool failed = content == Content::failure;
    m_transcriptPanel->setVisible(transcript && !m_isEditing);
    m_statePanel->setVisible(!transcript);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_edit, m_copy, m_share, m_thumbsUp, m_thumbsDown}) {
        widget->setVisible(transcript && !m_isEditing);
    }
    m_trailing->setVisible(transcript || m_isEditing);
    // A retry reads the recording again: offered only while it is on disk and not known to be unreadable.
    const bool readable = m_player != nullptr && !m_player->isUnreadable();
    m_retry->setVisible(failed && readable && m_services.retry != nullptr);
    m_transcriptHeading->setText(failed ? QStringLiteral("What Went Wrong") : QStringLiteral("Transcription"));
    if (failed) {
        m_stateNote->setText(failureReasonOf(m_record->text()));
        m_stateSymbol->setName(QStringLiteral("exclamationmark.circle.fill"));
        m_stateSymbol->setColour(QVColors::hue(QVColors::Hue::red, palette()));
        m_stateNote->setTone(QVColors::Tone::primary);
    } else if (content == Content::pending) {
        m_stateNote->setText(isBeingTranscribedAgain(m_record->transcriptionStatus(), m_record->text())
                                 ? kTranscribingAgainWords
                                 : kTranscribingWord);
        m_stateSymbol->setName(QStringLiteral("clock.fill"));
        m_stateSymbol->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
        m_stateNote->setTone(QVColors::Tone::secondary);
    } else if (content == Content::noWords) {
        const NoWordsStory story = NoWordsStory::of(recordingSound());
        m_stateNote->setText(story.text());
        m_stateSymbol->setName(story.nothingHeard ? QStringLiteral("mic.slash") : QStringLiteral("waveform"));
        m_stateSymbol->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
        m_stateNote->setTone(QVColors::Tone::primary);
    }
}

RecordingSound TranscriptionDetailView::recordingSound() const {
    if (contentOf(*m_record) != Content::noWords) {
        return RecordingSound::unknown;
    }
    return RecordingSounds::shared().soundOf(m_record->id(), m_record->audioFileURL());
}

void TranscriptionDetailView::refreshCopyButton() {
    const QColor tint = m_showCopiedIndicator ? QVColors::solid(QVColors::Hue::green) : QVColors::accent(palette());
    refreshCopyLabel();
    m_copy->setIcon(
        Symbol::icon(m_showCopiedIndicator ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), Qt::white));
    ButtonStyle::prominent(m_copy, palette(), tint);
}

void TranscriptionDetailView::refreshCopyLabel() {
    const QString word = m_showCopiedIndicator ? QStringLiteral("Copied!") : QStringLiteral("Copy");
    const QString shown = m_compactActions ? QString() : word;
    if (m_copy->text() != shown) {
        m_copy->setText(shown);
    }
    m_copy->setToolTip(m_compactActions ? word : QString());
    m_copy->setAccessibleName(QStringLiteral("Copy"));
}

void TranscriptionDetailView::refreshRating() {
    const qint64 rating = m_record->qualityRating();
    const QColor secondary = QVColors::tone(QVColors::Tone::secondary, palette());
    m_thumbsUp->setIcon(
        Symbol::icon(rating == 1 ? QStringLiteral("hand.thumbsup.fill") : QStringLiteral("hand.thumbsup"),
                     rating == 1 ? QVColors::hue(QVColors::Hue::green, palette()) : secondary));
    m_thumbsDown->setIcon(
        Symbol::icon(rating == -1 ? QStringLiteral("hand.thumbsdown.fill") : QStringLiteral("hand.thumbsdown"),
                     rating == -1 ? QVColors::hue(QVColors::Hue::red, palette()) : secondary));
    m_thumbsUp->setProperty("isSet", rating == 1);
    m_thumbsDown->setProperty("isSet", rating == -1);
}

void TranscriptionDetailView::restyle() {
    const QColor text = palette().color(QPalette::ButtonText);
    ButtonStyle::bordered(m_edit, palette());
    m_edit->setIcon(Symbol::icon(QStringLiteral("pencil"), text));
    ButtonStyle::bordered(m_share, palette());
    m_share->setIcon(Symbol::icon(QStringLiteral("square.and.arrow.up"), text));
    ButtonStyle::bordered(m_delete, palette(), ButtonStyle::Size::small, true);
    m_delete->setIcon(Symbol::icon(QStringLiteral("trash"), QVColors::hue(QVColors::Hue::red, palette())));
    ButtonStyle::bordered(m_cancel, palette());
    ButtonStyle::prominent(m_save, palette(), QVColors::accent(palette()));
    ButtonStyle::prominent(m_retry, QVColors::accent(palette()), ButtonStyle::Size::small,
                           QStringLiteral("arrow.clockwise"));
    refreshCopyButton();
    refreshRating();
    if (m_statePanel != nullptr) {
        refreshState();
    }
}

void TranscriptionDetailView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_edit != nullptr) {
        restyle();
    }
}

bool TranscriptionDetailView::eventFilter(QObject* watched, QEvent* event) {
    // The viewport's width is the room the actions have; it settles after the pane's own.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        fitActionLabels();
    }
    return QWidget::eventFilter(watched, event);
}

void TranscriptionDetailView::fitActionLabels() {
    // A narrow pane, or a large desktop font, has no room for every action's word in the header: Edit, Copy
    // and Share then show their symbols alone, all three together (their names stay as tooltips), so no
    // action runs past the pane and under its scroll bar and none reads as more of a button than the rest.
    // Copy is measured with its longer word, so that "Copied!" never pushes the row out of the pane.
    const int room = m_scroll->viewport()->width() - 2 * kPanePadding - 2 * kHeaderPadding;
    const std::pair<QPushButton*, QStringList> labelled[] = {
        {m_edit, {QStringLiteral("Edit")}},
        {m_copy, {QStringLiteral("Copy"), QStringLiteral("Copied!")}},
        {m_share, {QStringLiteral("Share")}}};
    int full = m_buttons->layout()->spacing() * (m_buttons->layout()->count() - 1);
    for (QPushButton* button : {m_retry, m_edit, m_copy, m_share, m_delete}) {
        if (button->isHidden()) {
            continue;
        }
        full += button->sizeHint().width();
        for (const auto& [each, words] : labelled) {
            if (each == button) {
                const QFontMetrics metrics = button->fontMetrics();
                int widest = 0;
                for (const QString& word : words) {
                    widest = std::max(widest, metrics.horizontalAdvance(word));
                }
                full += widest - metrics.horizontalAdvance(button->text());
            }
        }
    }
    m_compactActions = full > room;
    for (QPushButton* button : {m_edit, m_share}) {
        const QString label = button == m_edit ? QStringLiteral("Edit") : QStringLiteral("Share");
        if (button->text().isEmpty() != m_compactActions) {
            button->setText(m_compactActions ? QString() : label);
        }
        button->setToolTip(m_compactActions ? label : QString());
        button->setAccessibleName(label);
    }
    refreshCopyLabel();
    placeRating(room);
}

void TranscriptionDetailView::placeRating(int room) {
    // The rating stays beside the buttons while both fit on their line; where they do not, it goes to the
    // trailing end of the status line under them, which has room to spare, rather than to a line of its
    // own that would leave a gap above the status.
    const bool beside = m_buttons->sizeHint().width() + kTopRowSpacing + m_rating->sizeHint().width() <= room;
    // A widget moved to another parent's layout is hidden until that layout shows it a turn later:
    // shown at once, it never blinks out.
    if (beside && m_rating->parentWidget() != m_trailing) {
        m_trailingRow->insertWidget(0, m_rating);
        m_rating->show();
    } else if (!beside && m_rating->parentWidget() == m_trailing) {
        m_badgeRow->addWidget(m_rating, 0, Qt::AlignVCenter);
        m_rating->show();
    }
}

void TranscriptionDetailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshAudio();
}

void TranscriptionDetailView::enterEditMode() {
    if (contentOf(*m_record) != Content::transcript) {
        return;  // a failure's reason, or a text a retry is replacing, is no transcript to correct
    }
    m_editor->setPlainText(m_record->text());
    m_isEditing = true;
    refreshEditing();
    m_editor->setFocus();
}

void TranscriptionDetailView::cancelEdit() {
    m_isEditing = false;
    m_editor->clear();
    refreshEditing();
}

QString TranscriptionDetailView::trimmedEditedText() const {
    return m_editor->toPlainText().trimmed();
}

void TranscriptionDetailView::saveEdit() {
    if (!m_isEditing) {
        return;
    }
    const QString current = trimmedEditedText();
    const QString previous = m_record->text();
    m_record->setText(current);
    if (auto saved = m_services.context.save(); !saved) {
        // Nothing half-done stays behind: the entry keeps its stored text and the editor keeps the user's.
        m_record->setText(previous);
        qCWarning(lcHistoryDetail) << "Saving an edited transcription failed:" << saved.error().description;
        m_services.notes.showNotification(QStringLiteral("Couldn’t save the edit: ") + saved.error().description,
                                          NotificationType::error, 4.0);
        return;
    }
    m_isEditing = false;
    m_editor->clear();
    refreshEditing();
    learnFrom(previous, current);
}

void TranscriptionDetailView::learnFrom(const QString& previous, const QString& current) {
    const DiffResult diff = TextDiffEngine::diff(previous, current);
    if (diff.kind != DiffResult::Kind::substitutions) {
        return;
    }
    const QList<ReplacementSuggestion> suggestions =
        DictionaryLearningService::buildSuggestions(diff.substitutions, m_services.context);
    if (suggestions.isEmpty() || !m_services.presentSuggestions) {
        return;
    }
    NotificationManager* notes = &m_services.notes;
    // Every offer is an item of its own: a newer one replaces the one before, and closing its sheet clears it.
    const SuggestionSheetItem item = SuggestionSheetItem::make(suggestions);
    m_suggestionItem = item;
    QDialog* sheet = m_services.presentSuggestions(this, item, [notes](int added) {
        if (added < 1) {
            return;
        }
        notes->showNotification(QStringLiteral("Added %1 word%2 to dictionary")
                                    .arg(added)
                                    .arg(added == 1 ? QString() : QStringLiteral("s")),
                                NotificationType::success, 3.0);
    });
    if (sheet == nullptr) {
        m_suggestionItem.reset();
        return;
    }
    connect(sheet, &QDialog::finished, this, [this, id = item.id] {
        if (m_suggestionItem && m_suggestionItem->id == id) {
            m_suggestionItem.reset();
        }
    });
}

void TranscriptionDetailView::copyText() {
    if (contentOf(*m_record) != Content::transcript) {
        return;  // the clipboard keeps what the user had rather than a sentence of ours
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_record->text());
    setCopiedIndicator(true);
    // Each press ends its own indicator, so two presses a second apart end it 1.5 s after the first.
    m_services.clock.schedule(Clock::seconds(kCopiedSeconds), this, [this] { setCopiedIndicator(false); });
}

void TranscriptionDetailView::setCopiedIndicator(bool shown) {
    if (m_showCopiedIndicator == shown) {
        return;
    }
    m_showCopiedIndicator = shown;
    refreshCopyButton();
}

QUrl TranscriptionDetailView::shareUrl(const QString& text) {
    // The desktop's counterpart of a share sheet for a text.
    return QUrl::fromEncoded(QByteArrayLiteral("mailto:?body=") + QUrl::toPercentEncoding(text), QUrl::StrictMode);
}

void TranscriptionDetailView::share() {
    if (contentOf(*m_record) != Content::transcript) {
        return;
    }
    LinkOpener::open(shareUrl(m_record->text()));
}

void TranscriptionDetailView::retry() {
    if (m_services.retry && contentOf(*m_record) == Content::failure) {
        m_services.retry(m_record);
    }
}

void TranscriptionDetailView::rateUp() {
    rate(1);
}

void TranscriptionDetailView::rateDown() {
    rate(-1);
}

void TranscriptionDetailView::rate(qint64 pressed) {
    const qint64 previous = m_record->qualityRating();
    m_record->setQualityRating(previous == pressed ? 0 : pressed);
    if (auto saved = m_services.context.save(); !saved) {
        m_record->setQualityRating(previous);
        qCWarning(lcHistoryDetail) << "Saving a rating failed:" << saved.error().description;
        m_services.notes.showNotification(QStringLiteral("Couldn’t save the rating: ") + saved.error().description,
                                          NotificationType::error, 4.0);
    }
}
