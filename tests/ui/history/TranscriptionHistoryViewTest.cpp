#include "HistoryStoreFixture.h"
#include "core/AppNotifications.h"
#include "core/NoWordsStory.h"
#include "core/NotificationManager.h"
#include "platform/base/NotificationCenter.h"
#include "support/ColourDistance.h"
#include "support/ContrastRatio.h"
#include "support/SqliteProbe.h"
#include "support/UnnamedIconButtons.h"
#include "ui/AppearanceSwitch.h"
#include "ui/ApplicationFont.h"
#include "ui/UiTestHelpers.h"
#include "ui/common/Appearance.h"
#include "ui/common/PaintedTextRecorder.h"
#include "ui/common/SearchField.h"
#include "ui/common/TextStyle.h"
#include "ui/history/TranscriptionHistoryView.h"
#include "ui/history/TranscriptionListModel.h"
#include "ui/history/TranscriptionRowDelegate.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <functional>

namespace {

using Confirmation = TranscriptionHistoryView::Confirmation;
using RightPane = TranscriptionHistoryView::RightPane;

class TranscriptionHistoryViewTest : public HistoryStoreFixture {
protected:
    void SetUp() override {
        HistoryStoreFixture::SetUp();
        ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("Recordings")));
    }

    QString recordings() const { return m_folder.filePath(QStringLiteral("Recordings")); }

    TranscriptionHistoryView::Services services() {
        return TranscriptionHistoryView::Services{
            .context = context(),
            .clock = m_clock,
            .notifications = m_center,
            .recordingsDirectory = recordings(),
            .zone = QTimeZone::utc(),
            .confirm =
                [this](QWidget*, const Confirmation& confirmation) {
                    m_asked.push_back(confirmation);
                    return m_answer;
                },
            .chooseExportFile = [this](QWidget*, ExportFormat) { return m_exportPath; },
            .showFailure = [this](QWidget*, const QString& title,
                                  const QString& message) { m_failures << title + QStringLiteral(": ") + message; },
            .detail =
                TranscriptionDetailView::Services{
                    .context = context(),
                    .clock = m_clock,
                    .notes = m_notes,
                    .presentSuggestions = {},
                    .presentAddToDictionary = {},
                    .audioLoader = [](const QString&, const std::function<bool()>&) { return LoadedRecording{}; },
                    .retry = {},
                },
        };
    }

    std::unique_ptr<TranscriptionHistoryView> page() {
        auto view = std::make_unique<TranscriptionHistoryView>(services());
        view->resize(950, 700);
        view->show();
        return view;
    }

    // Three entries with recordings in the folder, newest first: "alpha one", "beta two", "gamma three".
    std::vector<Transcription*> seedThree() {
        std::vector<Transcription*> entries;
        const char* texts[] = {"alpha one", "beta two", "gamma three"};
        for (int i = 0; i < 3; ++i) {
            const QString file = QDir(recordings()).filePath(QStringLiteral("%1.wav").arg(i));
            QFile audio(file);
            EXPECT_TRUE(audio.open(QIODevice::WriteOnly));
            audio.write("RIFF");
            entries.push_back(add(QString::fromLatin1(texts[i]), now().addSecs(-3600 * (i + 1)),
                                  TranscriptionStatus::complete, QUrl::fromLocalFile(file).toString()));
        }
        save();
        return entries;
    }

    static QStringList menuTexts(QMenu* menu, bool enabledOnly = false) {
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                texts << QStringLiteral("-");
            } else if (!enabledOnly || action->isEnabled()) {
                texts << action->text();
            }
        }
        return texts;
    }

    static QStringList openActions(TranscriptionHistoryView& view, bool enabledOnly) {
        Q_EMIT view.actionsMenu()->aboutToShow();
        return menuTexts(view.actionsMenu(), enabledOnly);
    }

    static QSet<QUuid> ids(std::initializer_list<const Transcription*> entries) {
        QSet<QUuid> set;
        for (const Transcription* entry : entries) {
            set.insert(entry->id());
        }
        return set;
    }

    static void pressDelete(TranscriptionHistoryView& view) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(view.list(), &press);
    }

    NotificationCenter m_center;
    NotificationManager m_notes{m_clock};
    std::vector<Confirmation> m_asked;
    bool m_answer = true;
    std::optional<QString> m_exportPath;
    QStringList m_failures;
};

TEST_F(TranscriptionHistoryViewTest, AnEmptyHistorySaysSoAndOffersNothingToExport) {
    auto view = page();
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->emptyStateSymbol(), QStringLiteral("waveform.badge.mic"));
    EXPECT_EQ(view->emptyStateTitle(), QStringLiteral("No Transcriptions Yet"));
    EXPECT_EQ(view->emptyStateSubtitle(), QStringLiteral("Your transcriptions will appear here"));
    EXPECT_EQ(view->rightPane(), RightPane::placeholder);
    EXPECT_EQ(openActions(*view, false), (QStringList{"Export as TXT", "Export as CSV", "-", "Clear All History"}));
    EXPECT_TRUE(openActions(*view, true).filter(QStringLiteral("Export")).isEmpty());
    EXPECT_FALSE(openActions(*view, true).contains(QStringLiteral("Clear All History")));
    // Nothing to search and nothing the menu can do: both wait for the first entry.
    EXPECT_FALSE(view->searchField()->isEnabled());
    EXPECT_FALSE(view->actionsButton()->isEnabled());

    add(QStringLiteral("first words"), now());
    save();
    EXPECT_TRUE(view->searchField()->isEnabled());
    EXPECT_TRUE(view->actionsButton()->isEnabled());
    // A search that finds nothing keeps its field, to be changed or cleared.
    view->searchField()->field()->setText(QStringLiteral("zebra"));
    ASSERT_TRUE(view->showsEmptyState());
    EXPECT_TRUE(view->searchField()->isEnabled());
    EXPECT_TRUE(view->actionsButton()->isEnabled()) << "the export holds everything, found or not";
}

// Beside an empty history, a search that finds nothing and rows alike, the right pane says what it is for,
// "Select a transcription", at the empty list's height: a blank half of the window says nothing.
TEST_F(TranscriptionHistoryViewTest, TheRightPaneSaysWhatItIsForBesideAnEmptyListToo) {
    auto view = page();
    ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
    const auto placeholderShown = [&] {
        QApplication::processEvents();
        for (const QLabel* label : view->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Select a transcription") && label->isVisible()) {
                return true;
            }
        }
        return false;
    };
    const auto inkMiddleOf = [&](const QString& text) {
        const QImage picture = view->grab().toImage();
        for (const QLabel* label : view->findChildren<QLabel*>()) {
            if (label->text() == text && label->isVisible()) {
                const QWidget* column = label->parentWidget();
                return inkMiddle(picture,
                                 QRect(column->mapTo(view.get(), QPoint(0, 0)), column->size()).adjusted(2, 0, -2, 0));
            }
        }
        ADD_FAILURE() << "no " << text.toStdString();
        return 0.0;
    };
    EXPECT_EQ(view->rightPane(), RightPane::placeholder);
    EXPECT_TRUE(placeholderShown());
    const double emptyList = inkMiddleOf(view->emptyStateTitle());

    seedThree();
    view->searchField()->field()->setText(QStringLiteral("zebra"));
    ASSERT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->rightPane(), RightPane::placeholder);
    EXPECT_TRUE(placeholderShown());
    EXPECT_NEAR(inkMiddleOf(view->emptyStateTitle()), emptyList, 2.0) << "both empty states in one place";

    view->searchField()->field()->setText(QString());
    ASSERT_FALSE(view->showsEmptyState());
    EXPECT_EQ(view->rightPane(), RightPane::placeholder);
    EXPECT_TRUE(placeholderShown());
    // The placeholder is one line under its symbol, the empty state two: their ink middles differ by a few
    // pixels when the blocks are centred on one line.
    EXPECT_NEAR(inkMiddleOf(QStringLiteral("Select a transcription")), emptyList, 5.0);
}

// A search that finds nothing changes the empty state but never what an export holds.
TEST_F(TranscriptionHistoryViewTest, ASearchWithoutMatchesStillExportsEverything) {
    seedThree();
    auto view = page();
    view->searchField()->field()->setText(QStringLiteral("zebra"));
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->emptyStateSymbol(), QStringLiteral("magnifyingglass"));
    EXPECT_EQ(view->emptyStateTitle(), QStringLiteral("No Results Found"));
    EXPECT_EQ(view->emptyStateSubtitle(), QStringLiteral("Try searching for different keywords"));
    EXPECT_TRUE(openActions(*view, true).contains(QStringLiteral("Export as CSV")));

    m_exportPath = m_folder.filePath(QStringLiteral("history.csv"));
    view->exportHistory(ExportFormat::csv);
    QFile written(*m_exportPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(written.readAll());
    EXPECT_EQ(csv.count(u'\n'), 3);
    EXPECT_TRUE(csv.endsWith(QStringLiteral(",1.0,2,\"gamma three\""))) << csv.toStdString();
    EXPECT_TRUE(m_failures.isEmpty());

    view->searchField()->clearButton()->click();
    EXPECT_FALSE(view->showsEmptyState());
}

TEST_F(TranscriptionHistoryViewTest, AFailedExportSaysWhy) {
    seedThree();
    auto view = page();
    m_exportPath = m_folder.filePath(QStringLiteral("no such folder/history.txt"));
    view->exportHistory(ExportFormat::txt);
    ASSERT_EQ(m_failures.size(), 1);
    EXPECT_TRUE(
        m_failures[0].startsWith(QStringLiteral("Export Failed: The history could not be saved to "
                                                "“history.txt”: ")))
        << m_failures[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(*m_exportPath));

    // Cancelling the file dialog writes nothing and says nothing.
    m_failures.clear();
    m_exportPath.reset();
    view->exportHistory(ExportFormat::txt);
    EXPECT_TRUE(m_failures.isEmpty());
}

// A row is as tall as its lines at the width it is shown at: narrowing the list (its divider dragged, a
// scroll bar coming) measures every row again, and none keeps the height of a wider list, whose one line
// of text became two over its small print.
TEST_F(TranscriptionHistoryViewTest, RowsAreMeasuredAgainWhenTheListNarrows) {
    const QString text = QStringLiteral("Book two seats for the concert on Friday.");
    for (int i = 0; i < 30; ++i) {
        add(text, now().addSecs(-3600 * (i + 1)));
    }
    save();
    auto view = page();
    auto* splitter = view->findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    QTreeView* list = view->list();
    const auto rowsAsMeasured = [&] {
        QCoreApplication::processEvents();
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.widget = list;
        option.rect = QRect(0, 0, list->viewport()->width(), 0);
        int lines = -1;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data(TranscriptionListModel::IsHeaderRole).toBool()) {
                continue;
            }
            EXPECT_EQ(list->visualRect(index).height(), list->itemDelegate()->sizeHint(option, index).height())
                << "row " << row << " at " << list->viewport()->width();
            lines = TranscriptionRowDelegate::textLines(
                text, list->viewport()->width() - 2 * TranscriptionRowDelegate::kRowInsetHorizontal);
        }
        return lines;
    };
    splitter->setSizes({350, 600});
    const int wide = rowsAsMeasured();
    splitter->setSizes({250, 700});
    const int narrow = rowsAsMeasured();
    EXPECT_EQ(wide, 1) << "the text fits one line of the widest list";
    EXPECT_EQ(narrow, 2) << "and takes two in the narrowest";
}

// The app's note in place of an entry's text (a dictation that came to no words) is advice, not a preview
// of words: its row grows to show it whole in the narrowest list, at the design size and a larger font, where
// a transcript of its length is cut at two lines.
TEST_F(TranscriptionHistoryViewTest, ARowShowsItsNoteWholeWhereATranscriptWouldBeCut) {
    // No recording to measure: the story that claims nothing of the microphone.
    add(QString(), now().addSecs(-60));
    save();
    const QString story = NoWordsStory::of(RecordingSound::unknown).text();
    const ApplicationFont restore;
    for (const int pixels : {13, 16}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        auto view = page();
        auto* splitter = view->findChild<QSplitter*>();
        ASSERT_NE(splitter, nullptr);
        splitter->setSizes({250, 700});
        QCoreApplication::processEvents();
        const int width = view->list()->viewport()->width() - 2 * TranscriptionRowDelegate::kRowInsetHorizontal;
        ASSERT_GT(TranscriptionRowDelegate::textLines(story, width), 1) << "a transcript this long is cut";

        QStringList painted;
        for (const PaintedTextRecorder::Run& run : PaintedTextRecorder::record(view.get())) {
            if (run.widget == view->list()->viewport()) {
                painted << run.text.trimmed();
            }
        }
        const QString shown = painted.join(QLatin1Char(' '));
        EXPECT_TRUE(shown.contains(story)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QChar(0x2026))) << shown.toStdString();
    }
}

// A history that cannot be read (here its table is out of reach for a while) is not an empty one: the list
// keeps what it showed and says it could not read, a page opened meanwhile shows no "No Transcriptions
// Yet", and once the history reads again the note goes and everything is listed.
TEST_F(TranscriptionHistoryViewTest, AHistoryThatCannotBeReadKeepsWhatWasShownWithTheNote) {
    seedThree();
    auto view = page();
    const auto entryCount = [](TranscriptionHistoryView& page) { return page.listModel()->loadedEntryCount(); };
    ASSERT_EQ(entryCount(*view), 3);
    EXPECT_FALSE(view->showsReadFailure());
    SqliteProbe probe(storePath());

    ASSERT_TRUE(probe.execute(QStringLiteral("ALTER TABLE Transcription RENAME TO Unreachable")));
    view->setSearchText(QStringLiteral("alpha"));
    EXPECT_EQ(entryCount(*view), 3) << "what was shown stays";
    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_TRUE(view->showsReadFailure());
    auto opened = page();
    EXPECT_FALSE(opened->showsEmptyState()) << "no \"No Transcriptions Yet\" for a history not read";
    EXPECT_TRUE(opened->showsReadFailure());

    ASSERT_TRUE(probe.execute(QStringLiteral("ALTER TABLE Unreachable RENAME TO Transcription")));
    view->setSearchText(QString());
    EXPECT_FALSE(view->showsReadFailure());
    EXPECT_EQ(entryCount(*view), 3);
    // The page that never read anything reads at the next save.
    add(QStringLiteral("delta four"), now());
    save();
    EXPECT_FALSE(opened->showsReadFailure());
    EXPECT_EQ(entryCount(*opened), 4);
}

TEST_F(TranscriptionHistoryViewTest, TheSelectionDecidesTheRightPane) {
    auto entries = seedThree();
    auto view = page();
    view->setSelectedIds(ids({entries[1]}));
    ASSERT_EQ(view->rightPane(), RightPane::detail);
    EXPECT_EQ(view->detailView()->record(), entries[1]);
    EXPECT_FALSE(view->selectionBar()->isVisible());

    view->setSelectedIds(ids({entries[0], entries[2]}));
    EXPECT_EQ(view->rightPane(), RightPane::multipleSelection);
    EXPECT_EQ(view->multipleSelectionText(), QStringLiteral("2 transcriptions selected"));
    EXPECT_EQ(view->multipleSelectionDeleteButton()->text(), QStringLiteral("Delete 2 Transcriptions"));
    EXPECT_TRUE(view->selectionBar()->isVisible());
    EXPECT_EQ(view->selectionCount()->text(), QStringLiteral("2 selected"));
    // One delete button for one selection, the pane's; the bar's one button clears the selection.
    const QList<QPushButton*> barButtons = view->selectionBar()->findChildren<QPushButton*>();
    ASSERT_EQ(barButtons.size(), 1);
    EXPECT_EQ(barButtons.constFirst(), view->deselectButton());
    EXPECT_EQ(view->deselectButton()->text(), QStringLiteral("Deselect"));
    view->deselectButton()->click();
    EXPECT_TRUE(view->selectedIds().isEmpty());
    EXPECT_EQ(view->rightPane(), RightPane::placeholder);
    EXPECT_FALSE(view->selectionBar()->isVisible());
    for (const Transcription* entry : entries) {
        EXPECT_TRUE(stored(entry->id(), QStringLiteral("text")).isValid()) << "nothing deleted";
    }
    view->setSelectedIds(ids({entries[0], entries[2]}));
    EXPECT_TRUE(openActions(*view, false).contains(QStringLiteral("Delete 2 Selected")));

    // The user's clicks in the list set the same selection.
    view->list()->selectionModel()->select(view->listModel()->index(view->listModel()->rowOf(entries[2]->id())),
                                           QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(view->selectedIds(), ids({entries[2]}));
    EXPECT_EQ(view->detailView()->record(), entries[2]);

    // One entry hidden by the search: the placeholder, and the Delete key does nothing.
    view->setSearchText(QStringLiteral("alpha"));
    EXPECT_EQ(view->rightPane(), RightPane::placeholder);
    pressDelete(*view);
    EXPECT_TRUE(m_asked.empty());
}

// Ids stay selected while the search hides their rows; confirming deletes them all the same.
TEST_F(TranscriptionHistoryViewTest, HiddenSelectedEntriesAreStillDeletedOnConfirmation) {
    auto entries = seedThree();
    auto view = page();
    view->setSelectedIds(ids({entries[1], entries[2]}));
    view->setSearchText(QStringLiteral("alpha"));
    EXPECT_TRUE(view->selectionBar()->isVisible());
    EXPECT_EQ(view->rightPane(), RightPane::multipleSelection);
    EXPECT_TRUE(openActions(*view, false).contains(QStringLiteral("Delete 2 Selected")));

    view->multipleSelectionDeleteButton()->click();
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].title, QStringLiteral("Delete 2 Transcriptions"));
    EXPECT_EQ(m_asked[0].destructiveButton, QStringLiteral("Delete 2 Transcriptions"));
    EXPECT_EQ(m_asked[0].message,
              QStringLiteral("Are you sure you want to delete 2 transcriptions? This action cannot be undone."));
    EXPECT_TRUE(entries[1]->isDeleted());
    EXPECT_TRUE(entries[2]->isDeleted());
    EXPECT_FALSE(entries[0]->isDeleted());
    EXPECT_TRUE(view->selectedIds().isEmpty());
    EXPECT_EQ(QDir(recordings()).entryList(QDir::Files), QStringList{QStringLiteral("0.wav")});
}

TEST_F(TranscriptionHistoryViewTest, TheDeleteKeyAsksForTheSelectionItHolds) {
    auto entries = seedThree();
    auto view = page();
    m_answer = false;
    view->setSelectedIds(ids({entries[0], entries[1], entries[2]}));
    pressDelete(*view);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].title, QStringLiteral("Delete 3 Transcriptions"));
    EXPECT_EQ(m_asked[0].destructiveButton, QStringLiteral("Delete 3 Transcriptions"));
    EXPECT_TRUE(m_asked[0].message.contains(QStringLiteral("delete 3 transcriptions")));
    EXPECT_EQ(context().count<Transcription>().value(), 3) << "cancelled";

    view->setSelectedIds(ids({entries[1]}));
    pressDelete(*view);
    ASSERT_EQ(m_asked.size(), 2u);
    EXPECT_EQ(m_asked[1].title, QStringLiteral("Delete Transcription"));
    EXPECT_EQ(m_asked[1].message,
              QStringLiteral("Are you sure you want to delete this transcription? This action cannot be undone."));
}

// The row menu copies, shares and deletes; deleting one of three selected leaves the other two selected.
TEST_F(TranscriptionHistoryViewTest, TheRowMenuCopiesAndDeletesAfterAsking) {
    auto entries = seedThree();
    auto view = page();
    std::unique_ptr<QMenu> menu(view->contextMenuFor(entries[1]->id(), nullptr));
    ASSERT_EQ(menuTexts(menu.get()), (QStringList{"Copy Text", "Share", "-", "Delete"}));
    menu->actions()[0]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("beta two"));

    view->setSelectedIds(ids({entries[0], entries[1], entries[2]}));
    m_answer = false;
    menu->actions()[3]->trigger();
    EXPECT_FALSE(entries[1]->isDeleted());
    m_answer = true;
    menu->actions()[3]->trigger();
    EXPECT_TRUE(entries[1]->isDeleted());
    EXPECT_EQ(view->selectedIds(), ids({entries[0], entries[2]}));
    EXPECT_FALSE(QFileInfo::exists(QDir(recordings()).filePath(QStringLiteral("1.wav"))));
    EXPECT_EQ(view->listModel()->rowOf(entries[1]->id()), -1);
}

// A failed entry's text is why it failed, and one being transcribed again holds what the retry replaces: the
// row menu offers neither as words to copy or share.
TEST_F(TranscriptionHistoryViewTest, TheRowMenuCopiesNoFailureSentence) {
    auto entries = seedThree();
    auto view = page();
    const struct {
        const char* name;
        TranscriptionStatus status;
        bool offered;
    } states[] = {
        {"failed", TranscriptionStatus::failed, false},
        {"being retried", TranscriptionStatus::pending, false},
        {"retried", TranscriptionStatus::complete, true},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        entries[1]->setText(state.offered ? QStringLiteral("beta two")
                                          : QStringLiteral("Transcription Failed: The audio file could not be read."));
        entries[1]->setTranscriptionStatus(state.status);
        ASSERT_TRUE(context().save());
        std::unique_ptr<QMenu> menu(view->contextMenuFor(entries[1]->id(), nullptr));
        ASSERT_EQ(menuTexts(menu.get()), (QStringList{"Copy Text", "Share", "-", "Delete"}));
        EXPECT_EQ(menu->actions()[0]->isEnabled(), state.offered);
        EXPECT_EQ(menu->actions()[1]->isEnabled(), state.offered);
        EXPECT_TRUE(menu->actions()[3]->isEnabled());
    }
}

TEST_F(TranscriptionHistoryViewTest, ClearAllCountsEverythingAndEmptiesTheSelection) {
    auto entries = seedThree();
    auto view = page();
    view->setSelectedIds(ids({entries[0]}));
    view->setSearchText(QStringLiteral("beta"));
    Q_EMIT view->actionsMenu()->aboutToShow();
    ASSERT_FALSE(view->actionsMenu()->actions().isEmpty()) << "the actions menu offers nothing";
    QAction* clear = view->actionsMenu()->actions().last();
    ASSERT_EQ(clear->text(), QStringLiteral("Clear All History"));
    clear->trigger();
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].title, QStringLiteral("Clear All History"));
    EXPECT_EQ(m_asked[0].destructiveButton, QStringLiteral("Clear All"));
    EXPECT_EQ(m_asked[0].message,
              QStringLiteral("Are you sure you want to delete all 3 transcriptions? This action cannot be undone."));
    EXPECT_EQ(context().count<Transcription>().value(), 0);
    EXPECT_TRUE(view->selectedIds().isEmpty());
    EXPECT_TRUE(QDir(recordings()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(view->rightPane(), RightPane::placeholder);
}

// A chosen row keeps every word readable on its accent plate: the length in its badge and the model and
// processing time in small print, both quieter than the text, at 4.5:1 in both appearances.
TEST_F(TranscriptionHistoryViewTest, TheChosenRowsSmallPrintReadsOnItsPlate) {
    auto entries = seedThree();
    for (Transcription* entry : entries) {
        entry->setDuration(14);
        entry->setTranscriptionModelName(QStringLiteral("Whisper Large v3 Turbo"));
        entry->setTranscriptionDuration(1.4);
    }
    save();
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        auto view = page();
        view->setSelectedIds(ids({entries[1]}));
        QCoreApplication::processEvents();
        QWidget* viewport = view->list()->viewport();
        const QRect row =
            view->list()->visualRect(view->listModel()->index(view->listModel()->rowOf(entries[1]->id())));
        const QImage shot = viewport->grab().toImage();
        const int inset = TranscriptionRowDelegate::kRowInsetVertical + TranscriptionRowDelegate::kPaddingVertical;
        const int small = QFontMetrics(TextStyles::font(TextStyle::caption2)).height();
        // The top line's right end holds the length badge; the bottom line, the model and time.
        const QRect badge(row.right() - 60, row.top() + inset, 60 - TranscriptionRowDelegate::kRowInsetHorizontal,
                          small);
        const QRect footer(row.left() + TranscriptionRowDelegate::kRowInsetHorizontal, row.bottom() - inset - small,
                           row.width() / 2, small);
        EXPECT_GE(strongestContrast(shot, imagePixels(shot, badge)), 4.5) << "length, " << look;
        EXPECT_GE(strongestContrast(shot, imagePixels(shot, footer)), 4.5) << "model and time, " << look;
    }
    Appearance::apply(QStringLiteral("light"));
}

// Switching the appearance with the page open redraws its buttons in the new one, both ways: the
// selection bar's Deselect, the detail's Delete and the actions symbol beside the title are drawn as on a
// page opened in that appearance, not in the colours they were made with.
TEST_F(TranscriptionHistoryViewTest, ButtonsFollowAnAppearanceSwitchWhileOpen) {
    auto entries = seedThree();
    Appearance::apply(QStringLiteral("light"));
    auto one = page();
    one->setSelectedIds(ids({entries[0]}));
    auto several = page();
    several->setSelectedIds(ids({entries[0], entries[1]}));
    ASSERT_NE(one->detailView(), nullptr);
    ASSERT_TRUE(several->deselectButton()->isVisibleTo(several.get()));

    // The plate just inside a bordered button's edge, half way down.
    const auto plate = [](QWidget* button) {
        const QImage shot = button->grab().toImage();
        return QColor(shot.pixel(3, shot.height() / 2));
    };
    // The symbol's strongest pixel against the window behind it.
    const auto symbolLightness = [](QWidget* button, const QColor& window) {
        const QImage shot = button->grab().toImage();
        QColor strongest = window;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor pixel(shot.pixel(x, y));
                if (colourDistance(pixel, window) > colourDistance(strongest, window)) {
                    strongest = pixel;
                }
            }
        }
        return strongest.lightness();
    };
    switchAppearanceBothWays([&](const QPalette& palette) {
        const QColor button = palette.color(QPalette::Button);
        EXPECT_LE(colourDistance(plate(several->deselectButton()), button), 6);
        EXPECT_LE(colourDistance(plate(one->detailView()->deleteButton()), button), 6);
        const QColor window = palette.color(QPalette::Window);
        const int symbol = symbolLightness(one->actionsButton(), window);
        if (Appearance::isDark(palette)) {
            EXPECT_GT(symbol, window.lightness() + 60) << "a light symbol on the dark window";
        } else {
            EXPECT_LT(symbol, window.lightness() - 60) << "a dark symbol on the light window";
        }
    });
    // The two appearances' buttons differ, or this would show nothing.
    EXPECT_GT(colourDistance(Appearance::darkPalette().color(QPalette::Button),
                             Appearance::lightPalette().color(QPalette::Button)),
              60);
}

// Another part of the application asks for an entry: it becomes the selection, whatever was selected.
TEST_F(TranscriptionHistoryViewTest, ASelectionRequestSelectsThatEntryOnly) {
    auto entries = seedThree();
    auto view = page();
    view->setSelectedIds(ids({entries[0], entries[1]}));
    m_center.post(AppNotifications::makeSelectTranscriptionInHistory(entries[2]->id()));
    EXPECT_EQ(view->selectedIds(), ids({entries[2]}));
    EXPECT_EQ(view->detailView()->record(), entries[2]);
    EXPECT_EQ(view->list()->selectionModel()->selectedRows().size(), 1);

    // An id no longer stored is selected too, with nothing to show for it.
    const QUuid gone = QUuid::createUuid();
    m_center.post(AppNotifications::makeSelectTranscriptionInHistory(gone));
    EXPECT_EQ(view->selectedIds(), QSet<QUuid>{gone});
    EXPECT_EQ(view->rightPane(), RightPane::placeholder);
    EXPECT_TRUE(view->list()->selectionModel()->selectedRows().isEmpty());

    // Anything but an id is ignored.
    m_center.post(AppNotifications::selectTranscriptionInHistory, QStringLiteral("not an id"));
    EXPECT_EQ(view->selectedIds(), QSet<QUuid>{gone});
}

// The entry whose detail opens beside the list is seen in the list too, however far down it lies: chosen
// before the page is first shown (as a window opens on it), while it is shown, or asked for by another part
// of the application.
TEST_F(TranscriptionHistoryViewTest, TheChosenEntryIsScrolledIntoTheList) {
    std::vector<Transcription*> entries;
    for (int i = 0; i < 30; ++i) {
        entries.push_back(add(QStringLiteral("entry %1").arg(i), now().addSecs(-3600 * (i + 1))));
    }
    save();
    const auto seenWhole = [](TranscriptionHistoryView& view, const Transcription* entry) {
        QCoreApplication::processEvents();
        const QTreeView* list = view.list();
        const QRect row = list->visualRect(view.listModel()->index(view.listModel()->rowOf(entry->id())));
        return !row.isEmpty() && list->viewport()->rect().contains(row);
    };

    TranscriptionHistoryView opening(services());
    opening.setSelectedIds(ids({entries[25]}));
    opening.resize(950, 500);
    opening.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&opening));
    EXPECT_TRUE(seenWhole(opening, entries[25])) << "chosen before the page was shown";
    opening.hide();

    auto view = page();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    for (const Transcription* entry : {entries[29], entries[3], entries[18]}) {
        view->setSelectedIds(ids({entry}));
        EXPECT_TRUE(seenWhole(*view, entry)) << entry->text().toStdString();
    }
    m_center.post(AppNotifications::makeSelectTranscriptionInHistory(entries[28]->id()));
    EXPECT_TRUE(seenWhole(*view, entries[28])) << "asked for by another part";

    // Once the list is drawn it stays where the user scrolls it, through a resize too.
    QScrollBar* bar = view->list()->verticalScrollBar();
    bar->setValue(bar->minimum());
    view->resize(950, 650);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->minimum());
}

// A dictation saves new entries while the user reads another: the selection and its pane stay put.
TEST_F(TranscriptionHistoryViewTest, LiveEntriesKeepTheSelectionAndItsPane) {
    auto entries = seedThree();
    auto view = page();
    view->setSelectedIds(ids({entries[1]}));
    TranscriptionDetailView* pane = view->detailView();
    pane->enterEditMode();

    m_clock.advanceSeconds(5);
    Transcription* live = add(QString(), m_clock.wallNow(), TranscriptionStatus::pending);
    save();
    live->setText(QStringLiteral("fresh dictation"));
    live->setTranscriptionStatus(TranscriptionStatus::complete);
    save();

    EXPECT_EQ(view->listModel()->rowOf(live->id()), 1);
    EXPECT_EQ(view->detailView(), pane);
    EXPECT_TRUE(pane->isEditing());
    const QModelIndexList rows = view->list()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].data(TranscriptionListModel::IdRole).toUuid(), entries[1]->id());
}

// The list lays itself out again whenever it is shown, restyled or reset; none of that may read another page
// (every row read is measured for its height), while scrolling to the end still reads on.
TEST_F(TranscriptionHistoryViewTest, ALongHistoryReadsOnePageUntilScrolledToItsEnd) {
    const int total = TranscriptionListModel::kPageSize * 3;
    for (int i = 0; i < total; ++i) {
        add(QStringLiteral("entry %1").arg(i), now().addSecs(-60 * (i + 1)));
    }
    save();
    auto view = page();
    ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
    view->setStyleSheet(QStringLiteral("QLabel { padding: 1px; }"));
    view->resize(900, 800);
    runEventLoop(50);
    EXPECT_EQ(view->listModel()->loadedEntryCount(), TranscriptionListModel::kPageSize);

    // Each step keeps the list at its end until the next page arrives (the new rows are laid out later).
    QScrollBar* bar = view->list()->verticalScrollBar();
    while (view->listModel()->loadedEntryCount() < total) {
        const int loaded = view->listModel()->loadedEntryCount();
        ASSERT_TRUE(waitUntil([&] {
            bar->setValue(bar->maximum());
            return view->listModel()->loadedEntryCount() > loaded;
        }));
    }
    EXPECT_FALSE(view->listModel()->canFetchMore({}));
    const TranscriptionSummary* last = view->listModel()->summaryAt(view->listModel()->rowCount() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text, QStringLiteral("entry %1").arg(total - 1));
}

// Every button that shows only a symbol says what it does, in a tooltip and to a screen reader: beside the
// detail of an entry, beside several selected, and while a search shows its results.
TEST_F(TranscriptionHistoryViewTest, EveryButtonOfOnlyASymbolSaysWhatItDoes) {
    auto entries = seedThree();
    auto view = page();
    const struct {
        const char* state;
        std::function<void()> arrange;
    } cases[] = {
        {"one entry selected", [&] { view->setSelectedIds(ids({entries[1]})); }},
        {"two selected",
         [&] {
             view->setSelectedIds(ids({entries[0], entries[2]}));
         }},
        {"searching, one found and selected",
         [&] {
             view->setSearchText(QStringLiteral("alpha"));
             view->setSelectedIds(ids({entries[0]}));
         }},
    };
    for (const auto& c : cases) {
        c.arrange();
        QCoreApplication::processEvents();
        const QStringList unnamed = unnamedIconButtons(*view);
        EXPECT_TRUE(unnamed.isEmpty()) << c.state << ": " << unnamed.join(u'\n').toStdString();
    }
}

}  // namespace
