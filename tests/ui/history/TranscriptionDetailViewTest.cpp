#include "HistoryStoreFixture.h"
#include "controller/DictationFixture.h"
#include "core/NotificationManager.h"
#include "core/TranscriptionError.h"
#include "core/WordCount.h"
#include "support/Fixtures.h"
#include "support/OpenedUrls.h"
#include "support/QtPrinters.h"
#include "support/SqliteProbe.h"
#include "support/StoreSizeLimit.h"
#include "ui/ApplicationFont.h"
#include "ui/UiTestHelpers.h"
#include "ui/common/TextLabel.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/dictionary/AddToDictionarySheet.h"
#include "ui/dictionary/DictionaryTextView.h"
#include "ui/dictionary/ReplacementSuggestionSheet.h"
#include "ui/history/AudioPlayerView.h"
#include "ui/history/AudioWaveformCanvas.h"
#include "ui/history/DateAndActionsRow.h"
#include "ui/history/MetadataCard.h"
#include "ui/history/SelectableTextView.h"
#include "ui/history/StatusBadge.h"
#include "ui/history/TranscriptionDetailView.h"
#include "ui/history/TranscriptionRowDelegate.h"
#include "ui/history/TranscriptionSummary.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

class TranscriptionDetailViewTest : public HistoryStoreFixture {
protected:
    void SetUp() override {
        HistoryStoreFixture::SetUp();
        QObject::connect(&m_notes, &NotificationManager::currentTitleChanged, [this] {
            if (m_notes.currentTitle()) {
                m_noteTitles << *m_notes.currentTitle();
            }
        });
    }

    TranscriptionDetailView::Services services() {
        return TranscriptionDetailView::Services{
            .context = context(),
            .clock = m_clock,
            .notes = m_notes,
            .presentSuggestions =
                [this](QWidget* parent, const SuggestionSheetItem& item, std::function<void(int)> onCommit) {
                    return ReplacementSuggestionSheet::present(item, context(), std::move(onCommit), parent);
                },
            .presentAddToDictionary =
                [this](QWidget* parent, const QString& word) {
                    AddToDictionarySheet::present(word, context(), parent);
                },
            // Nothing is played here: a player that never opens.
            .audioLoader = [](const QString&, const std::function<bool()>&) { return LoadedRecording{}; },
            .retry = {},
        };
    }

    std::unique_ptr<TranscriptionDetailView> detailOf(Transcription* entry) {
        auto detail = std::make_unique<TranscriptionDetailView>(entry, services(), [this] { ++m_deleteRequests; });
        detail->resize(700, 900);
        detail->show();
        return detail;
    }

    static QStringList cards(const TranscriptionDetailView& detail) {
        QStringList shown;
        for (const MetadataCard* card : detail.metricCards()) {
            shown << card->title() + u' ' + card->value();
        }
        return shown;
    }

    NotificationManager m_notes{m_clock};
    QStringList m_noteTitles;
    int m_deleteRequests = 0;
};

TEST_F(TranscriptionDetailViewTest, ShowsStatusModelAndMetricsAsStored) {
    struct Case {
        std::optional<QString> status;
        std::optional<QString> model;
        double duration;
        std::optional<double> processing;
        QString text;
        const char* badge;
        const char* symbol;
        const char* modelLabel;  // null: no model text
        QStringList metrics;
    };
    QString hundredWords;
    for (int i = 0; i < 100; ++i) {
        hundredWords += QStringLiteral("word ");
    }
    const Case cases[] = {
        {QStringLiteral("complete"),
         QStringLiteral("Whisper Tiny"),
         75.9,
         2.34,
         QStringLiteral(" one  two\nthree "),
         "Complete",
         "checkmark.circle.fill",
         "· Whisper Tiny",
         {"Duration 1:15", "Processing 2.3s", "Words 3", "WPM 2"}},
        {std::nullopt,
         std::nullopt,
         0,
         std::nullopt,
         QString(),
         "Unknown",
         "circle",
         nullptr,
         {"Duration 0:00", "Words 0"}},
        // A failed entry's text is why it failed: it counts no words and no speed.
        {QStringLiteral("failed"),
         std::nullopt,
         30,
         0.0,
         QStringLiteral("Transcription Failed: The audio file could not be read."),
         "Failed",
         "exclamationmark.circle.fill",
         nullptr,
         {"Duration 0:30"}},
        {QStringLiteral("complete"),
         std::nullopt,
         30,
         0.0,
         hundredWords,
         "Complete",
         "checkmark.circle.fill",
         nullptr,
         {"Duration 0:30", "Words 100", "WPM 200"}},
        // Pending with a text: a retry runs, and the text is what it replaces, no words to count.
        {QStringLiteral("pending"),
         QStringLiteral("System Speech"),
         3725,
         0.04,
         QStringLiteral("one"),
         "Pending",
         "clock.fill",
         "· System Speech",
         {"Duration 62:05", "Processing 0.0s"}},
        {QStringLiteral("completed"),
         std::nullopt,
         59.9,
         std::nullopt,
         QStringLiteral("a b"),
         "Completed",
         "circle",
         nullptr,
         {"Duration 0:59", "Words 2", "WPM 2"}},
    };
    for (const Case& c : cases) {
        Transcription* entry = add(c.text, now());
        entry->setTranscriptionStatus(c.status);
        entry->setTranscriptionModelName(c.model);
        entry->setDuration(c.duration);
        entry->setTranscriptionDuration(c.processing);
        save();
        auto detail = detailOf(entry);
        const std::string name = c.badge;
        EXPECT_EQ(detail->statusBadge()->style().label, QString::fromUtf8(c.badge)) << name;
        EXPECT_EQ(detail->statusBadge()->style().symbol, QString::fromUtf8(c.symbol)) << name;
        EXPECT_EQ(detail->modelLabel()->isVisible(), c.modelLabel != nullptr) << name;
        if (c.modelLabel != nullptr) {
            EXPECT_EQ(detail->modelLabel()->text(), QString::fromUtf8(c.modelLabel)) << name;
        }
        EXPECT_EQ(cards(*detail), c.metrics) << name;
        EXPECT_EQ(detail->transcript()->text(), c.text) << name;
        EXPECT_FALSE(detail->dateLabel()->text().isEmpty());
    }
}

// The pane follows its record: a pending entry that the dictation completes shows its text and metrics.
TEST_F(TranscriptionDetailViewTest, FollowsTheRecordWhileShown) {
    Transcription* entry = add(QString(), now(), TranscriptionStatus::pending);
    save();
    auto detail = detailOf(entry);
    EXPECT_EQ(detail->statusBadge()->style().label, QStringLiteral("Pending"));
    entry->setText(QStringLiteral("finished words"));
    entry->setTranscriptionStatus(TranscriptionStatus::complete);
    entry->setDuration(6);
    save();
    EXPECT_EQ(detail->statusBadge()->style().label, QStringLiteral("Complete"));
    EXPECT_EQ(detail->transcript()->text(), QStringLiteral("finished words"));
    EXPECT_EQ(cards(*detail), (QStringList{"Duration 0:06", "Words 2", "WPM 20"}));
}

// The header's date stays on one line at every pane width: from the pane at the window's minimum size
// with both dividers dragged right, where the rating goes to the end of the status line, and at the ideal widths,
// where the actions move under the date, to a wide pane, where they sit beside it. No action is pushed
// out of sight or over another.
TEST_F(TranscriptionDetailViewTest, TheHeaderDateKeepsOneLineAndTheActionsStayInSight) {
    Transcription* entry = add(QStringLiteral("words"), QDateTime(QDate(2026, 9, 30), QTime(22, 15)));
    save();
    auto detail = detailOf(entry);
    const auto box = [&](const QWidget* widget) {
        return QRect(widget->mapTo(detail.get(), QPoint()), widget->size());
    };
    const struct {
        int width;
        bool editing;
        bool actionsBeside;
    } cases[] = {
        // The window at its smallest with both dividers dragged right, then with them where they start.
        {338, false, false}, {338, true, false},  {450, false, false},
        {450, true, true},   {1100, false, true}, {1100, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.editing ? " editing" : ""));
        if (c.editing) {
            detail->enterEditMode();
        } else {
            detail->cancelEdit();
        }
        detail->resize(c.width, 900);
        // The window takes its new size through the window system, then the scroll area's content and
        // the header's rows.
        DateAndActionsRow* row = detail->dateAndActionsRow();
        ASSERT_TRUE(waitUntil([&] { return box(row).right() < c.width && row->isWrapped() == !c.actionsBeside; }));

        TextLabel* date = detail->dateLabel();
        EXPECT_FALSE(date->isElided()) << date->displayedText().toStdString();
        EXPECT_LT(date->height(), 2 * date->fontMetrics().lineSpacing());
        const QList<QWidget*> actions =
            c.editing ? QList<QWidget*>{detail->cancelButton(), detail->saveButton()}
                      : QList<QWidget*>{detail->editButton(),   detail->copyButton(),     detail->shareButton(),
                                        detail->deleteButton(), detail->thumbsUpButton(), detail->thumbsDownButton()};
        for (QWidget* action : actions) {
            SCOPED_TRACE(action->accessibleName().isEmpty() ? action->property("text").toString().toStdString()
                                                            : action->accessibleName().toStdString());
            ASSERT_TRUE(action->isVisible());
            const QRect place = box(action);
            EXPECT_LE(place.right(), detail->width());
            EXPECT_FALSE(place.intersects(box(date)));
            for (QWidget* other : actions) {
                EXPECT_TRUE(other == action || !place.intersects(box(other)))
                    << other->property("text").toString().toStdString();
            }
            if (c.actionsBeside) {
                EXPECT_TRUE(place.center().y() > box(date).top() && place.center().y() < box(date).bottom());
            } else {
                EXPECT_GT(place.top(), box(date).bottom());
            }
        }
        if (c.editing) {
            continue;
        }
        // The rating shares a line with the buttons or, where there is no room for it there, with the
        // status: never a line of its own.
        const QRect thumbs = box(detail->thumbsUpButton());
        const QRect edit = box(detail->editButton());
        const QRect status = box(detail->statusBadge());
        const bool besideButtons = thumbs.center().y() > edit.top() && thumbs.center().y() < edit.bottom();
        const bool onStatusLine = thumbs.center().y() > status.top() && thumbs.center().y() < status.bottom();
        EXPECT_TRUE(besideButtons != onStatusLine) << "thumbs at " << thumbs.top();
        EXPECT_EQ(onStatusLine, c.width == 338);
        if (onStatusLine) {
            EXPECT_GT(thumbs.left(), box(detail->modelLabel()).left()) << "after the model's name";
        }
    }
}

// The status line starts under the date, and the rating, where it moves onto that line, ends it, whether or
// not a model's name stands between them (an interrupted dictation has none).
TEST_F(TranscriptionDetailViewTest, TheStatusLineStartsUnderTheDateWithOrWithoutAModel) {
    for (const std::optional<QString>& model :
         {std::optional<QString>(QStringLiteral("Whisper Lite")), std::optional<QString>()}) {
        SCOPED_TRACE(model.value_or(QStringLiteral("no model")).toStdString());
        Transcription* entry = add(QStringLiteral("words"), now());
        entry->setTranscriptionModelName(model);
        save();
        auto detail = detailOf(entry);
        const auto box = [&](const QWidget* widget) {
            return QRect(widget->mapTo(detail.get(), QPoint()), widget->size());
        };
        for (const int width : {338, 700}) {
            SCOPED_TRACE(width);
            detail->resize(width, 900);
            DateAndActionsRow* row = detail->dateAndActionsRow();
            ASSERT_TRUE(waitUntil([&] { return box(row).right() < width && row->isWrapped() == (width == 338); }));
            EXPECT_EQ(box(detail->statusBadge()).left(), box(detail->dateLabel()).left());
            const QRect status = box(detail->statusBadge());
            const QRect thumbs = box(detail->thumbsDownButton());
            if (thumbs.center().y() > status.top() && thumbs.center().y() < status.bottom()) {
                EXPECT_NEAR(thumbs.right(), box(row).right(), 1) << "at the end of the status line";
            }
        }
    }
}

// With a larger desktop font, the narrowest pane has no room for every action's word: Edit, Copy and Share
// show their symbols together (named by their tooltips), and every action, and every panel, stays clear of the scroll
// bar. A wide pane shows every word.
TEST_F(TranscriptionDetailViewTest, AtALargerFontTheActionsStayInsideTheNarrowestPane) {
    QString longText;
    for (int i = 0; i < 60; ++i) {
        longText += QStringLiteral("words that make the pane scroll ");
    }
    Transcription* entry = add(longText, QDateTime(QDate(2026, 9, 30), QTime(22, 15)));
    entry->setTranscriptionModelName(QStringLiteral("Whisper Large v3 Turbo (English, quantised)"));
    save();
    const struct {
        int pixels;
        int width;
        bool words;
    } cases[] = {{13, 338, true}, {16, 338, false}, {16, 1100, true}, {20, 338, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " px, " << c.width);
        const ApplicationFont restore;
        ApplicationFont::setPixels(c.pixels);
        auto detail = detailOf(entry);
        detail->resize(c.width, 700);
        auto* scroll = detail->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        ASSERT_TRUE(waitUntil([&] { return scroll->viewport()->width() < c.width && scroll->widget()->width() > 0; }));
        // The three labelled actions keep their words or show their symbols alike, named by their tooltips.
        const std::pair<QPushButton*, QString> labelled[] = {{detail->editButton(), QStringLiteral("Edit")},
                                                             {detail->copyButton(), QStringLiteral("Copy")},
                                                             {detail->shareButton(), QStringLiteral("Share")}};
        for (const auto& [button, word] : labelled) {
            EXPECT_EQ(button->text(), c.words ? word : QString()) << word.toStdString();
            EXPECT_EQ(button->toolTip(), c.words ? QString() : word) << word.toStdString();
            EXPECT_EQ(button->accessibleName(), word);
            EXPECT_FALSE(button->icon().isNull()) << word.toStdString();
        }
        // The content takes the viewport's width once laid out, unless something in it is wider.
        EXPECT_TRUE(waitUntil([&] { return scroll->widget()->width() <= scroll->viewport()->width(); }))
            << scroll->widget()->width() << " under a viewport of " << scroll->viewport()->width();
        const int viewportRight = scroll->viewport()->mapTo(detail.get(), QPoint(scroll->viewport()->width(), 0)).x();
        for (QWidget* action :
             {static_cast<QWidget*>(detail->editButton()), static_cast<QWidget*>(detail->copyButton()),
              static_cast<QWidget*>(detail->shareButton()), static_cast<QWidget*>(detail->deleteButton()),
              static_cast<QWidget*>(detail->thumbsDownButton())}) {
            EXPECT_LE(action->mapTo(detail.get(), QPoint(action->width(), 0)).x(), viewportRight)
                << action->accessibleName().toStdString();
        }
    }

    // Built hidden inside a page and shown with it, as the History page shows it: the words are measured
    // against the room it is shown with, not the room it had before.
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* inPage = new TranscriptionDetailView(entry, services(), [] {});
    layout->addWidget(inPage);
    page.resize(450, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return inPage->findChild<QScrollArea*>()->viewport()->width() > 380; }));
    EXPECT_EQ(inPage->editButton()->text(), QStringLiteral("Edit"));
    EXPECT_EQ(inPage->shareButton()->text(), QStringLiteral("Share"));
}

TEST_F(TranscriptionDetailViewTest, CopyPutsTheTextOnTheClipboardAndSaysSoForASecondAndAHalf) {
    Transcription* entry = add(QStringLiteral("copy me"), now());
    save();
    auto detail = detailOf(entry);
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));

    detail->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copy me"));
    EXPECT_EQ(detail->copyButton()->text(), QStringLiteral("Copied!"));
    m_clock.advanceSeconds(1.0);
    detail->copyButton()->click();
    EXPECT_EQ(detail->copyButton()->text(), QStringLiteral("Copied!"));
    m_clock.advanceSeconds(0.5);
    EXPECT_EQ(detail->copyButton()->text(), QStringLiteral("Copy")) << "the first press ends it";
    EXPECT_FALSE(detail->showsCopiedIndicator());
}

TEST_F(TranscriptionDetailViewTest, ShareOpensTheMailComposerWithTheText) {
    Transcription* entry = add(QStringLiteral("a & b = c?\nnext line"), now());
    save();
    auto detail = detailOf(entry);
    {
        // What the desktop would open for a "mailto:" link.
        OpenedUrls catcher({QStringLiteral("mailto")});
        detail->shareButton()->click();
        ASSERT_EQ(catcher.urls.size(), 1);
        EXPECT_EQ(catcher.urls[0].scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(QUrlQuery(catcher.urls[0]).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                  QStringLiteral("a & b = c?\nnext line"));
    }
}

TEST_F(TranscriptionDetailViewTest, DeleteOnlyAsksTheHost) {
    Transcription* entry = add(QStringLiteral("kept"), now());
    save();
    auto detail = detailOf(entry);
    detail->deleteButton()->click();
    EXPECT_EQ(m_deleteRequests, 1);
    EXPECT_FALSE(entry->isDeleted());
}

// Save is offered only for a text that differs from the stored one once trimmed; the counter counts
// what the user sees.
TEST_F(TranscriptionDetailViewTest, SaveIsEnabledForARealChangeOnly) {
    Transcription* entry = add(QStringLiteral("stored text"), now());
    save();
    auto detail = detailOf(entry);
    detail->editButton()->click();
    ASSERT_TRUE(detail->isEditing());
    EXPECT_EQ(detail->editor()->toPlainText(), QStringLiteral("stored text"));
    EXPECT_FALSE(detail->editButton()->isVisible());
    EXPECT_FALSE(detail->thumbsUpButton()->isVisible());
    EXPECT_TRUE(detail->saveButton()->isVisible());

    const struct {
        const char* edited;
        bool enabled;
        const char* counter;
    } cases[] = {
        {"stored text", false, "11 characters"},
        {"  stored text \n\n", false, "16 characters"},
        {"stored text!", true, "12 characters"},
        {"   ", true, "3 characters"},
        {"", true, "0 characters"},
        {"e\u0301te\u0301 😀", true, "5 characters"},
    };
    for (const auto& c : cases) {
        detail->editor()->setPlainText(QString::fromUtf8(c.edited));
        EXPECT_EQ(detail->saveButton()->isEnabled(), c.enabled) << c.edited;
        EXPECT_EQ(detail->characterCounter()->text(), QString::fromUtf8(c.counter)) << c.edited;
    }

    // Cancel leaves the record alone.
    detail->cancelButton()->click();
    EXPECT_FALSE(detail->isEditing());
    EXPECT_EQ(entry->text(), QStringLiteral("stored text"));
    EXPECT_FALSE(context().hasChanges());
}

// While editing, the Words and WPM cards count the edit, as the character counter above it does, and Cancel
// brings back the stored text's figures. The cards stay as they are while the user types: an emptied text
// reads 0 words a minute rather than taking its card away.
TEST_F(TranscriptionDetailViewTest, WhileEditingTheWordsAndSpeedFollowTheEdit) {
    Transcription* entry = add(QStringLiteral("one two three four five six"), now());
    entry->setDuration(6);
    save();
    auto detail = detailOf(entry);
    const QStringList stored{"Duration 0:06", "Words 6", "WPM 60"};
    ASSERT_EQ(cards(*detail), stored);
    detail->enterEditMode();
    const MetadataCard* wordsCard = detail->metricCards().value(1);
    const struct {
        const char* edited;
        QStringList metrics;
    } cases[] = {
        {"one two three four five six", stored},
        {"one two three four five six seven eight nine", {"Duration 0:06", "Words 9", "WPM 90"}},
        {"  one\n two ", {"Duration 0:06", "Words 2", "WPM 20"}},
        {"", {"Duration 0:06", "Words 0", "WPM 0"}},
    };
    for (const auto& c : cases) {
        detail->editor()->setPlainText(QString::fromUtf8(c.edited));
        EXPECT_EQ(cards(*detail), c.metrics) << c.edited;
    }
    EXPECT_EQ(detail->metricCards().value(1), wordsCard) << "the same cards, their figures changed";
    detail->cancelButton()->click();
    EXPECT_EQ(cards(*detail), stored);

    detail->enterEditMode();
    detail->editor()->setPlainText(QStringLiteral("one two three"));
    detail->saveButton()->click();
    EXPECT_EQ(cards(*detail), (QStringList{"Duration 0:06", "Words 3", "WPM 30"}));
}

TEST_F(TranscriptionDetailViewTest, SaveStoresTheTrimmedTextAtOnce) {
    Transcription* entry = add(QStringLiteral("one two three"), now());
    save();
    auto detail = detailOf(entry);
    detail->enterEditMode();
    detail->editor()->setPlainText(QStringLiteral("  a wholly new text \n"));
    detail->saveButton()->click();
    EXPECT_FALSE(detail->isEditing());
    EXPECT_EQ(stored(entry->id(), QStringLiteral("text")), QStringLiteral("a wholly new text"));
    EXPECT_EQ(detail->transcript()->text(), QStringLiteral("a wholly new text"));
    EXPECT_EQ(detail->findChild<ReplacementSuggestionSheet*>(), nullptr) << "words were added: nothing to learn";
    // Spaces only store an empty text.
    detail->enterEditMode();
    detail->editor()->setPlainText(QStringLiteral(" \n "));
    detail->saveEdit();
    EXPECT_EQ(stored(entry->id(), QStringLiteral("text")), QString());
}

// Word substitutions in an edit are offered as dictionary rules; the rules the user keeps are stored and
// a note says how many.
TEST_F(TranscriptionDetailViewTest, SubstitutionsAreOfferedAsRulesAndTheNoteCountsThem) {
    struct Case {
        const char* before;
        const char* after;
        bool commit;
        int sheetRows;     // 0: no sheet at all
        const char* note;  // null: no note
    };
    const Case cases[] = {
        {"deploy to cubernetes", "deploy to kubernetes", true, 1, "Added 1 word to dictionary"},
        {"please deploy the cubernetes clustr to the stagng server today",
         "please deploy the kubernetes cluster to the staging server today", true, 3, "Added 2 words to dictionary"},
        {"send it to Jon now", "send it to John now", false, 1, nullptr},
        {"Please Call Now", "please call now", true, 0, nullptr},  // letter case only
    };
    qint64 rules = 0;
    for (const Case& c : cases) {
        m_noteTitles.clear();
        Transcription* entry = add(QString::fromUtf8(c.before), now());
        save();
        auto detail = detailOf(entry);
        detail->enterEditMode();
        detail->editor()->setPlainText(QString::fromUtf8(c.after));
        detail->saveEdit();
        EXPECT_EQ(stored(entry->id(), QStringLiteral("text")), QString::fromUtf8(c.after)) << c.before;
        auto* sheet = detail->findChild<ReplacementSuggestionSheet*>();
        if (c.sheetRows == 0) {
            EXPECT_EQ(sheet, nullptr) << c.before;
            continue;
        }
        ASSERT_NE(sheet, nullptr) << c.before;
        EXPECT_EQ(sheet->suggestions().size(), c.sheetRows) << c.before;
        ASSERT_TRUE(detail->suggestionItem().has_value()) << "the offer is held while its sheet is open";
        EXPECT_EQ(detail->suggestionItem()->id, sheet->item().id);
        if (c.commit) {
            // What is already a rule is listed but not added again.
            rules += sheet->acceptedCount();
            EXPECT_EQ(sheet->addButton()->text(), QStringLiteral("Add %1 to Dictionary").arg(sheet->acceptedCount()));
            sheet->addButton()->click();
        } else {
            sheet->skipButton()->click();
        }
        EXPECT_EQ(context().count<WordReplacement>().value(), rules) << c.before;
        EXPECT_FALSE(detail->suggestionItem().has_value()) << "closing the sheet clears the offer";
        if (c.note != nullptr) {
            ASSERT_EQ(m_noteTitles.size(), 1) << c.before;
            EXPECT_EQ(m_noteTitles[0], QString::fromUtf8(c.note));
            EXPECT_EQ(m_notes.currentType(), NotificationType::success);
        } else {
            EXPECT_TRUE(m_noteTitles.isEmpty()) << c.before;
        }
    }
}

TEST_F(TranscriptionDetailViewTest, RatingsToggleAndAreStoredAtOnce) {
    Transcription* entry = add(QStringLiteral("rate me"), now());
    save();
    auto detail = detailOf(entry);
    const struct {
        bool up;
        qint64 expected;
    } presses[] = {{true, 1}, {true, 0}, {false, -1}, {true, 1}, {false, -1}, {false, 0}};
    for (const auto& press : presses) {
        (press.up ? detail->thumbsUpButton() : detail->thumbsDownButton())->click();
        EXPECT_EQ(entry->qualityRating(), press.expected);
        EXPECT_EQ(stored(entry->id(), QStringLiteral("qualityRating")).toLongLong(), press.expected);
        EXPECT_EQ(detail->thumbsUpButton()->property("isSet").toBool(), press.expected == 1);
        EXPECT_EQ(detail->thumbsDownButton()->property("isSet").toBool(), press.expected == -1);
    }
    EXPECT_FALSE(context().hasChanges());
}

// When the store refuses a save, nothing pretends it worked: the rating returns to what it was, the edit
// stays open with the user's words, and a note says so.
TEST_F(TranscriptionDetailViewTest, FailedSavesRevertTheRatingAndKeepTheEditorOpen) {
    Transcription* entry = add(QStringLiteral("before"), now());
    save();
    auto detail = detailOf(entry);
    SqliteProbe probe(storePath());
    ASSERT_TRUE(probe.execute(QStringLiteral("BEGIN IMMEDIATE")));

    detail->thumbsUpButton()->click();
    EXPECT_EQ(entry->qualityRating(), 0);
    EXPECT_FALSE(detail->thumbsUpButton()->property("isSet").toBool());
    ASSERT_EQ(m_noteTitles.size(), 1);
    EXPECT_TRUE(m_noteTitles[0].startsWith(QStringLiteral("Couldn’t save the rating")));
    EXPECT_EQ(m_notes.currentType(), NotificationType::error);

    detail->enterEditMode();
    detail->editor()->setPlainText(QStringLiteral("after"));
    detail->saveEdit();
    EXPECT_TRUE(detail->isEditing());
    EXPECT_EQ(detail->editor()->toPlainText(), QStringLiteral("after"));
    EXPECT_EQ(entry->text(), QStringLiteral("before"));
    EXPECT_EQ(m_noteTitles.size(), 2);
    EXPECT_FALSE(context().hasChanges()) << "nothing is left waiting for a later save";

    ASSERT_TRUE(probe.execute(QStringLiteral("ROLLBACK")));
    detail->saveEdit();
    EXPECT_FALSE(detail->isEditing());
    EXPECT_EQ(stored(entry->id(), QStringLiteral("text")), QStringLiteral("after"));
}

TEST_F(TranscriptionDetailViewTest, TheAudioSectionNeedsTheFileOnDisk) {
    const QString wav = m_folder.filePath(QStringLiteral("take.wav"));
    {
        QFile file(wav);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
    }
    const struct {
        const char* name;
        std::optional<QString> url;
        bool shown;
    } cases[] = {
        {"existing file", QUrl::fromLocalFile(wav).toString(), true},
        {"no audio", std::nullopt, false},
        {"not a URL", QStringLiteral("::not a url"), false},
        {"missing file", QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("gone.wav"))).toString(), false},
    };
    for (const auto& c : cases) {
        Transcription* entry = add(QStringLiteral("x"), now(), TranscriptionStatus::complete, c.url);
        save();
        auto detail = detailOf(entry);
        EXPECT_EQ(detail->audioPlayer() != nullptr, c.shown) << c.name;
    }

    // A recording removed while the pane is open goes with the pane's next refresh.
    Transcription* entry =
        add(QStringLiteral("x"), now(), TranscriptionStatus::complete, QUrl::fromLocalFile(wav).toString());
    save();
    auto detail = detailOf(entry);
    ASSERT_NE(detail->audioPlayer(), nullptr);
    ASSERT_TRUE(QFile::remove(wav));
    detail->thumbsUpButton()->click();
    EXPECT_EQ(detail->audioPlayer(), nullptr);
}

// An entry without a transcript shows what it holds instead, and offers nothing that needs a text: a failed
// one its reason, under a heading that says so, with Retry while its recording can be read; one still
// being transcribed, or transcribed again by a retry, says so. Neither offers Copy, Edit, Share or a rating of a text
// that does not exist, and an unreadable recording shows no waveform to play.
TEST_F(TranscriptionDetailViewTest, AnEntryWithoutATranscriptShowsWhatItHoldsInstead) {
    ASSERT_FIXTURE(jfk, "speech/jfk.wav");
    const QString broken = m_folder.filePath(QStringLiteral("broken.wav"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a recording");
    }
    const QString reason = QStringLiteral("The audio file could not be read.");
    const QString failedText = QStringLiteral("Transcription Failed: ") + reason;
    enum class Audio { none, readable, unreadable };
    const struct {
        const char* name;
        TranscriptionStatus status;
        QString text;
        Audio audio;
        const char* heading;
        const char* note;  // null: the transcript, with its actions and rating
        bool retry;
    } cases[] = {
        {"complete", TranscriptionStatus::complete, QStringLiteral("hello there"), Audio::readable, "Transcription",
         nullptr, false},
        {"failed, readable recording", TranscriptionStatus::failed, failedText, Audio::readable, "What Went Wrong",
         "The audio file could not be read.", true},
        {"failed, unreadable recording", TranscriptionStatus::failed, failedText, Audio::unreadable, "What Went Wrong",
         "The audio file could not be read.", false},
        {"failed, no recording", TranscriptionStatus::failed, failedText, Audio::none, "What Went Wrong",
         "The audio file could not be read.", false},
        {"pending", TranscriptionStatus::pending, QString(), Audio::readable, "Transcription", "Transcribing…", false},
        // A retry sets the failed entry pending again and leaves its text until the new one comes.
        {"failed, being retried", TranscriptionStatus::pending, failedText, Audio::readable, "Transcription",
         "Transcribing again…", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> url;
        if (c.audio != Audio::none) {
            url = QUrl::fromLocalFile(c.audio == Audio::readable ? jfk : broken).toString();
        }
        Transcription* entry = add(c.text, now(), c.status, url);
        save();
        QList<Transcription*> retried;
        TranscriptionDetailView::Services real = services();
        real.audioLoader = {};  // the real decoder and player
        real.retry = [&retried](Transcription* e) { retried << e; };
        auto detail = std::make_unique<TranscriptionDetailView>(entry, real, [] {});
        detail->resize(700, 900);
        detail->show();
        if (AudioPlayerView* player = detail->audioPlayer()) {
            bool loaded = false;
            QObject::connect(player, &AudioPlayerView::loaded, [&loaded] { loaded = true; });
            ASSERT_TRUE(waitUntil([&] { return loaded || player->hasPlayer() || player->isUnreadable(); }));
        }

        const bool transcript = c.note == nullptr;
        const std::pair<const char*, QWidget*> actions[] = {{"Copy", detail->copyButton()},
                                                            {"Edit", detail->editButton()},
                                                            {"Share", detail->shareButton()},
                                                            {"thumbs up", detail->thumbsUpButton()},
                                                            {"thumbs down", detail->thumbsDownButton()}};
        for (const auto& [what, action] : actions) {
            EXPECT_EQ(action->isVisibleTo(detail.get()), transcript) << what;
        }
        EXPECT_TRUE(detail->deleteButton()->isVisibleTo(detail.get()));
        EXPECT_EQ(detail->transcript()->isVisibleTo(detail.get()), transcript);
        EXPECT_EQ(detail->stateNote()->isVisibleTo(detail.get()), !transcript);
        if (!transcript) {
            EXPECT_EQ(detail->stateNote()->text(), QString::fromUtf8(c.note)) << "without the prefix";
        }
        EXPECT_EQ(detail->transcriptHeading()->text(), QString::fromUtf8(c.heading));

        AudioPlayerView* player = detail->audioPlayer();
        EXPECT_EQ(player != nullptr, c.audio != Audio::none);
        if (c.audio == Audio::unreadable) {
            ASSERT_NE(player, nullptr);
            EXPECT_TRUE(player->isUnreadable());
            EXPECT_FALSE(player->canvas()->isVisibleTo(player)) << "no waveform to play";
            EXPECT_FALSE(player->playButton()->isVisibleTo(player));
            EXPECT_TRUE(player->unreadableNote()->isVisibleTo(player));
        } else if (c.audio == Audio::readable) {
            ASSERT_NE(player, nullptr);
            EXPECT_FALSE(player->isUnreadable());
        }

        EXPECT_EQ(detail->retryButton()->isVisibleTo(detail.get()), c.retry);
        if (c.retry) {
            detail->retryButton()->click();
            EXPECT_EQ(retried, QList<Transcription*>{entry});
        }
    }
}

// The disk is full when an entry is saved: whether the store never had it or newer values of it wait, the
// pane says "Not Saved Yet" rather than "Complete", and it shows the stored state as soon as a save takes
// the entry, without being made again.
TEST_F(TranscriptionDetailViewTest, AnEntryTheStoreHasNotTakenIsMarkedUntilItIsStored) {
    const QString text = QStringLiteral("words the disk has no room for ").repeated(400).trimmed();
    const struct {
        const char* name;
        std::function<Transcription*()> keepOutOfStore;
        const char* storedBadge;
    } cases[] = {
        {"never stored",
         [&] {
             EXPECT_TRUE(holdStoreAtItsSize(m_store->database()));
             return add(text, now());
         },
         "Complete"},
        {"its result not stored",
         [&] {
             Transcription* pending = add(QString(), now(), TranscriptionStatus::pending);
             EXPECT_TRUE(context().save());
             EXPECT_TRUE(holdStoreAtItsSize(m_store->database()));
             pending->setText(text);
             pending->setTranscriptionStatus(TranscriptionStatus::complete);
             return pending;
         },
         "Complete"},
        {"failed, never stored",
         [&] {
             EXPECT_TRUE(holdStoreAtItsSize(m_store->database()));
             return add(QStringLiteral("Transcription Failed: ") + text, now(), TranscriptionStatus::failed);
         },
         "Failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transcription* entry = c.keepOutOfStore();
        auto detail = detailOf(entry);
        const auto saved = context().save();
        ASSERT_FALSE(saved.ok());
        ASSERT_TRUE(saved.error().isDiskFull());
        ASSERT_TRUE(entry->isNotSavedYet());

        EXPECT_EQ(detail->statusBadge()->style().label, QStringLiteral("Not Saved Yet"));
        EXPECT_EQ(detail->statusBadge()->style().symbol, QStringLiteral("exclamationmark.triangle.fill"));
        EXPECT_TRUE(detail->statusBadge()->isVisibleTo(detail.get()));
        // What the entry holds shows all the same, as its row does.
        if (entry->transcriptionStatus() == QStringLiteral("complete")) {
            EXPECT_TRUE(detail->transcript()->isVisibleTo(detail.get()));
            EXPECT_EQ(detail->transcript()->text(), text);
        } else {
            EXPECT_EQ(detail->stateNote()->text(), text);
        }

        ASSERT_TRUE(liftStoreSizeLimit(m_store->database()));
        save();
        EXPECT_EQ(detail->statusBadge()->style().label, QString::fromUtf8(c.storedBadge)) << "once stored";
        EXPECT_EQ(stored(entry->id(), QStringLiteral("text")).toString(), entry->text());
    }
}

TEST_F(TranscriptionDetailViewTest, AddToDictionaryFromTheTextOpensTheSheetForTheWord) {
    Transcription* entry = add(QStringLiteral("ask kube ctl"), now());
    save();
    auto detail = detailOf(entry);
    DictionaryTextView* text = detail->transcript()->textView();
    ASSERT_TRUE(text->onAddToDictionary);
    text->onAddToDictionary(QStringLiteral("kube ctl"));
    auto* sheet = detail->findChild<AddToDictionarySheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->originalField()->text(), QStringLiteral("kube ctl"));
}

// A failed dictation retried from its pane, on the real controller, with recognition held until the test
// lets it answer.
class TranscriptionDetailRetryTest : public DictationFixture {
protected:
    TranscriptionDetailView::Services services() {
        return TranscriptionDetailView::Services{
            .context = *m_context,
            .clock = m_clock,
            .notes = m_notes,
            .presentSuggestions = {},
            .presentAddToDictionary = {},
            .audioLoader = {},  // the real decoder: Retry waits to know the recording can be read
            .retry = [this](Transcription* entry) { state().retryTranscription(entry, false); },
        };
    }

    static QStringList cardTitles(const TranscriptionDetailView& detail) {
        QStringList titles;
        for (const MetadataCard* card : detail.metricCards()) {
            titles << card->title();
        }
        return titles;
    }
};

// While the retry runs, the entry still holds the failure sentence: the pane, and the entry's row, say the
// recording is being transcribed again, count no words from that sentence and offer no Copy, Edit or Share of
// it. When the retry ends, the pane shows what it came to: the new failure's reason, then a transcript.
TEST_F(TranscriptionDetailRetryTest, WhileARetryRunsThePaneSaysSoAndThenShowsTheResult) {
    engine().answers.push_back(TranscriptionResult(TranscriptionError::transcriptionFailed));
    trigger();
    advance(1);
    trigger();
    advance(1);
    const std::vector<Transcription*> stored = entries();
    ASSERT_EQ(stored.size(), 1U);
    Transcription* entry = stored[0];
    ASSERT_EQ(entry->transcriptionStatus(), QStringLiteral("failed"));

    TranscriptionDetailView detail(entry, services(), [] {});
    detail.resize(700, 900);
    detail.show();
    ASSERT_NE(detail.audioPlayer(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return detail.audioPlayer()->hasPlayer() || detail.audioPlayer()->isUnreadable(); }));

    const struct {
        const char* name;
        TranscriptionResult answer;
        const char* heading;
    } retries[] = {
        {"failing again", TranscriptionResult(TranscriptionError::modelLoadFailed), "What Went Wrong"},
        {"recognising words", TranscriptionResult(QStringLiteral("the second take came through")), "Transcription"},
    };
    for (const auto& retry : retries) {
        SCOPED_TRACE(retry.name);
        ASSERT_TRUE(detail.retryButton()->isVisibleTo(&detail));
        const QString failure = entry->text();
        QGuiApplication::clipboard()->setText(QStringLiteral("the user's own"));
        engine().gate.close();
        engine().answers.push_back(retry.answer);
        detail.retryButton()->click();
        settle();

        ASSERT_EQ(entry->transcriptionStatus(), QStringLiteral("pending")) << "the retry is under way";
        ASSERT_EQ(entry->text(), failure);
        EXPECT_EQ(detail.statusBadge()->style().label, QStringLiteral("Pending"));
        EXPECT_TRUE(detail.stateNote()->isVisibleTo(&detail));
        EXPECT_EQ(detail.stateNote()->text(), QStringLiteral("Transcribing again…"));
        EXPECT_FALSE(detail.transcript()->isVisibleTo(&detail));
        EXPECT_FALSE(cardTitles(detail).contains(QStringLiteral("Words")));
        EXPECT_FALSE(cardTitles(detail).contains(QStringLiteral("WPM")));
        for (QPushButton* action :
             {detail.copyButton(), detail.editButton(), detail.shareButton(), detail.retryButton()}) {
            EXPECT_FALSE(action->isVisibleTo(&detail)) << action->accessibleName().toStdString();
        }
        detail.copyText();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own"));
        detail.enterEditMode();
        EXPECT_FALSE(detail.isEditing());
        const OpenedUrls opened({QStringLiteral("mailto")});
        detail.share();
        EXPECT_TRUE(opened.urls.isEmpty()) << "nothing to share";
        EXPECT_EQ(
            TranscriptionRowDelegate::content(TranscriptionSummary::fromRecord(*entry), HistoryGrouping::Group::today)
                .stateWord,
            QStringLiteral("Transcribing again…"));

        engine().gate.open();
        settle();
        ASSERT_NE(entry->transcriptionStatus(), QStringLiteral("pending")) << "the retry has ended";
        EXPECT_EQ(detail.transcriptHeading()->text(), QString::fromUtf8(retry.heading));
        if (entry->transcriptionStatus() == QStringLiteral("failed")) {
            EXPECT_EQ(detail.statusBadge()->style().label, QStringLiteral("Failed"));
            EXPECT_EQ(detail.stateNote()->text(), failureReasonOf(entry->text()));
            EXPECT_NE(entry->text(), failure) << "the new reason, not the first";
            EXPECT_FALSE(cardTitles(detail).contains(QStringLiteral("Words")));
        } else {
            EXPECT_EQ(detail.statusBadge()->style().label, QStringLiteral("Complete"));
            EXPECT_TRUE(detail.transcript()->isVisibleTo(&detail));
            EXPECT_FALSE(detail.stateNote()->isVisibleTo(&detail));
            EXPECT_EQ(detail.transcript()->text(), entry->text());
            EXPECT_TRUE(cardTitles(detail).contains(QStringLiteral("Words")));
            EXPECT_TRUE(detail.copyButton()->isVisibleTo(&detail));
            detail.copyText();
            EXPECT_EQ(QGuiApplication::clipboard()->text(), entry->text());
        }
    }
}

}  // namespace
