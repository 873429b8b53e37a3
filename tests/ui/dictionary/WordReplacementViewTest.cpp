#include "../ApplicationFont.h"
#include "DictionaryFixture.h"
#include "cleanup/DictionaryListOrdering.h"
#include "cleanup/DictionaryPackService.h"
#include "cleanup/WordReplacementService.h"
#include "support/ContrastRatio.h"
#include "support/Eventually.h"
#include "support/UnnamedIconButtons.h"
#include "ui/UiTestHelpers.h"
#include "ui/common/Appearance.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/common/ReadFailureNote.h"
#include "ui/common/SearchField.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/common/TextStyle.h"
#include "ui/common/ToggleSwitch.h"
#include "ui/dictionary/AddReplacementSheet.h"
#include "ui/dictionary/AddShortcutSheet.h"
#include "ui/dictionary/AddToDictionarySheet.h"
#include "ui/dictionary/DictionaryHeader.h"
#include "ui/dictionary/EditReplacementSheet.h"
#include "ui/dictionary/ExamplePill.h"
#include "ui/dictionary/ReplacementListModel.h"
#include "ui/dictionary/ReplacementListView.h"
#include "ui/dictionary/ShortcutsView.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <vector>

namespace {

using Content = WordReplacementView::Content;

class WordReplacementViewTest : public DictionaryPageFixture {
protected:
    static ReplacementListModel* model(const WordReplacementView& view) { return view.listView()->listModel(); }

    // "Title:count" for each section, in order.
    static QStringList sections(const WordReplacementView& view) {
        QStringList titles;
        for (const DictionarySection& section : model(view)->sections()) {
            titles << QStringLiteral("%1:%2").arg(section.title).arg(section.count());
        }
        return titles;
    }

    static QStringList triggers(const std::vector<WordReplacement*>& rules) {
        QStringList texts;
        for (const WordReplacement* rule : rules) {
            texts << rule->originalText();
        }
        return texts;
    }

    static QStringList sectionTriggers(const WordReplacementView& view, const QString& key) {
        const DictionarySection* section = model(view)->section(key);
        return section == nullptr ? QStringList() : triggers(section->rules);
    }

    // The triggers of the rule rows the list shows, in order.
    static QStringList listedTriggers(const WordReplacementView& view) {
        QStringList texts;
        for (int row = 0; row < model(view)->rowCount(); ++row) {
            if (const WordReplacement* rule = model(view)->ruleAt(row)) {
                texts << rule->originalText();
            }
        }
        return texts;
    }

    static void click(ReplacementListView* list, const QPoint& point) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }

    static QRect rowPart(const WordReplacementView& view, const WordReplacement* rule,
                         QRect ReplacementRowDelegate::RowGeometry::*part) {
        const int row = model(view)->rowOf(rule);
        EXPECT_GE(row, 0) << rule->originalText().toStdString();
        view.listView()->scrollTo(model(view)->index(row));
        return view.listView()->rowGeometry(row).*part;
    }

    static void clickRowPart(const WordReplacementView& view, const WordReplacement* rule,
                             QRect ReplacementRowDelegate::RowGeometry::*part) {
        click(view.listView(), rowPart(view, rule, part).center());
    }

    static void clickHeader(const WordReplacementView& view, const QString& key, bool onTheStretch = false) {
        const QRect header = view.listView()->headerRect(key);
        ASSERT_TRUE(header.isValid()) << key.toStdString();
        const int x = onTheStretch ? header.center().x() : header.left() + 60;
        click(view.listView(), QPoint(x, header.bottom() - 4));
        view.listView()->finishAnimation();
    }

    // The text of the page's "Import/Export" alert as the user reads it, or empty when none is shown.
    static QString alertText(const WordReplacementView& view) {
        const ConfirmationSheet* alert = view.alert();
        return alert != nullptr && alert->isVisible() ? alert->message() : QString();
    }

    static void warmRuleCache(ModelContext& context) {
        WordReplacementService::shared().applyReplacements(QStringLiteral("gonna wanna"), context);
    }
    static bool ruleCacheIsEmpty() { return WordReplacementService::shared().regexCache().isEmpty(); }

    // More rules than the page reads at once, saved in an order unlike the page's: numbered rules, the
    // last first, then triggers whose code point order differs from their UTF-16 order (past U+FFFF, at
    // U+E000 and U+FFFD), one trigger three times and letter-case twins, spread over the pieces.
    void addMoreThanAReadAtOnce() {
        const QStringList odd{QStringLiteral("\U0001F600 grin"),
                              QStringLiteral("\uFFFD odd"),
                              QStringLiteral("\uE000 private"),
                              QStringLiteral("same"),
                              QStringLiteral("Same"),
                              QStringLiteral("same"),
                              QStringLiteral("\U00010400 deseret"),
                              QStringLiteral("same"),
                              QStringLiteral("same\U0001F600")};
        const int numbered = static_cast<int>(WordReplacementView::kReadAtOnceRules) + 1500;
        for (int i = 0; i < numbered; ++i) {
            const int n = numbered - i;
            auto* rule = context().insert(std::make_unique<WordReplacement>(
                QStringLiteral("rule %1").arg(n * 7919 % 100003), QStringLiteral("x"), Source::manual, m_clock));
            rule->setDateAdded(now().addSecs(-n));
            if (i % 1700 == 0) {
                for (const QString& trigger : odd) {
                    context().insert(
                        std::make_unique<WordReplacement>(trigger, QStringLiteral("y"), Source::manual, m_clock));
                }
            }
        }
        ASSERT_TRUE(context().save());
    }

    // The rules as one whole read of the store orders them: trigger, then id.
    std::vector<QUuid> wholeRead() {
        auto fetched =
            context().fetch<WordReplacement>({.sortBy = {{QStringLiteral("originalText")}, {QStringLiteral("id")}}});
        EXPECT_TRUE(fetched);
        return ids(fetched ? fetched.value() : std::vector<WordReplacement*>());
    }
    static std::vector<QUuid> ids(const std::vector<WordReplacement*>& rules) {
        std::vector<QUuid> result;
        for (const WordReplacement* rule : rules) {
            result.push_back(rule->id());
        }
        return result;
    }
    static bool readsToTheEnd(const WordReplacementView& view) {
        return eventually([&] { return !view.isReading(); }, std::chrono::seconds(30));
    }
};

TEST_F(WordReplacementViewTest, LearnedRulesSplitIntoTheFiveNewestAndTheOlderOnesNewestFirst) {
    struct Case {
        int learned;
        QStringList recent;
        QStringList older;
    };
    const Case cases[] = {
        {7, {"l1", "l2", "l3", "l4", "l5"}, {"l6", "l7"}},
        {5, {"l1", "l2", "l3", "l4", "l5"}, {}},
        {2, {"l1", "l2"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.learned);
        ASSERT_TRUE(RuleChanges::deleteAllRules(context()));
        // Stored out of date order, so that the order shown is the page's own.
        for (int i = c.learned; i >= 1; --i) {
            add(QStringLiteral("l%1").arg(i), QStringLiteral("L"), Source::autoLearned, i);
        }
        auto view = page();
        EXPECT_EQ(sectionTriggers(*view, QStringLiteral("recent")), c.recent);
        EXPECT_EQ(sectionTriggers(*view, QStringLiteral("older")), c.older);
        EXPECT_EQ(model(*view)->section(QStringLiteral("older")) != nullptr, !c.older.isEmpty())
            << "an empty section is left out, header and all";
    }
}

TEST_F(WordReplacementViewTest, EqualDatesKeepTriggerOrderAndUnknownSourcesCountAsManual) {
    add(QStringLiteral("beta"), QStringLiteral("B"), Source::autoLearned, 1);
    add(QStringLiteral("alpha"), QStringLiteral("A"), Source::autoLearned, 1);
    for (const char* raw : {"Manual", "", "custom", "manual", "autolearned"}) {
        addWithRawSource(QStringLiteral("from %1").arg(QString::fromUtf8(raw)), QString::fromUtf8(raw), 2);
    }
    add(QStringLiteral("my email"), QStringLiteral("me@example.com"), Source::shortcut);

    auto view = page();

    EXPECT_EQ(sectionTriggers(*view, QStringLiteral("recent")), QStringList({"alpha", "beta"}));
    EXPECT_EQ(sections(*view), QStringList({"Recently Auto-Learned:2", "Manual Entries:5"}))
        << "a voice shortcut belongs to no section";
}

// One count everywhere: with every built-in pack installed, each pack's section on the page counts what
// the pack browser and the wizard's tile say it holds, the terms several fields share included.
TEST_F(WordReplacementViewTest, EachPackSectionCountsWhatThePackHolds) {
    DictionaryPackService::setPackFolder(DictionaryPackService::kBuiltInPackFolder);
    QSet<QString> all;
    for (const DictionaryPack& pack : DictionaryPackService::availablePacks()) {
        all.insert(pack.id);
    }
    ASSERT_TRUE(DictionaryPackService::installPacks(all, context()));
    auto view = page();
    for (const DictionaryPack& pack : DictionaryPackService::availablePacks()) {
        const DictionarySection* section = model(*view)->section(QStringLiteral("pack:") + pack.id);
        ASSERT_NE(section, nullptr) << pack.id.toStdString();
        EXPECT_EQ(section->count(), pack.entryCount) << pack.name.toStdString();
    }
}

TEST_F(WordReplacementViewTest, PackSectionsComeByNameWithCapitalsFirstAndCountEveryRule) {
    writePack("software", {{"apache", "Apache"}, {"Zope", "Zope"}, {"Kube ctl, kubectl", "kubectl"}});
    writePack("legal", {{"habeus", "habeas"}});
    writePack("accounting", {{"quick books", "QuickBooks"}});
    add(QStringLiteral("apache"), QStringLiteral("Apache"), Source::dictionaryPack);
    add(QStringLiteral("Zope"), QStringLiteral("Zope"), Source::dictionaryPack);
    // Found by its whole trigger text, although that text is no single trigger.
    add(QStringLiteral("Kube ctl, kubectl"), QStringLiteral("kubectl"), Source::dictionaryPack);
    add(QStringLiteral("habeus"), QStringLiteral("habeas"), Source::dictionaryPack, 0, false);
    add(QStringLiteral("quick books"), QStringLiteral("QuickBooks"), Source::dictionaryPack);
    add(QStringLiteral("edited away"), QStringLiteral("x"), Source::dictionaryPack);

    auto view = page();

    EXPECT_EQ(sections(*view), QStringList({"Accounting & Tax:1", "Legal:1", "Software & Tech:3"}))
        << "a disabled rule counts; a rule no pack holds is in no section";
    EXPECT_EQ(sectionTriggers(*view, QStringLiteral("pack:software")),
              QStringList({"Kube ctl, kubectl", "Zope", "apache"}));
    EXPECT_TRUE(listedTriggers(*view).isEmpty()) << "pack sections start folded";

    clickHeader(*view, QStringLiteral("pack:software"));
    EXPECT_EQ(listedTriggers(*view), QStringList({"Kube ctl, kubectl", "Zope", "apache"}));
    EXPECT_EQ(sections(*view), QStringList({"Accounting & Tax:1", "Legal:1", "Software & Tech:3"}));
    EXPECT_EQ(m_defaults.string(DictionaryListOrdering::packsExpandedKey), QStringLiteral("software"));
}

TEST_F(WordReplacementViewTest, HeadersFoldTheirSectionsAndStoreItAnywhereOnTheirRow) {
    add(QStringLiteral("learned"), QStringLiteral("L"), Source::autoLearned);
    add(QStringLiteral("mine"), QStringLiteral("M"), Source::manual);
    writePack("legal", {{"habeus", "habeas"}});
    add(QStringLiteral("habeus"), QStringLiteral("habeas"), Source::dictionaryPack);
    // Empty pieces unfold nothing and are dropped by the next change.
    m_defaults.setString(DictionaryListOrdering::packsExpandedKey, QStringLiteral(",a,,legal,"));
    auto view = page();
    EXPECT_EQ(listedTriggers(*view), QStringList({"learned", "mine", "habeus"}));

    clickHeader(*view, QStringLiteral("manual"), true);
    EXPECT_FALSE(m_defaults.boolValue(QStringLiteral("dict_otherExpanded"), true));
    EXPECT_EQ(listedTriggers(*view), QStringList({"learned", "habeus"}));
    EXPECT_EQ(sections(*view), QStringList({"Recently Auto-Learned:1", "Manual Entries:1", "Legal:1"}));

    clickHeader(*view, QStringLiteral("pack:legal"));
    EXPECT_EQ(m_defaults.string(DictionaryListOrdering::packsExpandedKey), QStringLiteral("a"));
    clickHeader(*view, QStringLiteral("recent"));
    EXPECT_TRUE(listedTriggers(*view).isEmpty());

    // A fresh page shows the same folding.
    view = page();
    EXPECT_TRUE(listedTriggers(*view).isEmpty());
    clickHeader(*view, QStringLiteral("manual"));
    EXPECT_TRUE(m_defaults.boolValue(QStringLiteral("dict_otherExpanded"), false));
    EXPECT_EQ(listedTriggers(*view), QStringList({"mine"}));
}

TEST_F(WordReplacementViewTest, ContentAndHeaderFollowWhatIsStored) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, Source>> rules;
        const char* search;
        Content content;
        bool removeAll;
    };
    const Case cases[] = {
        {"nothing stored", {}, "", Content::emptyState, false},
        {"nothing stored, searching", {}, "x", Content::emptyState, false},
        {"voice shortcuts only, searching", {{"my email", Source::shortcut}}, "my", Content::emptyState, true},
        {"a rule", {{"gonna", Source::manual}}, "", Content::groupedSections, true},
        {"a rule, searching for nothing it holds", {{"gonna", Source::manual}}, "zebra", Content::flatList, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RuleChanges::deleteAllRules(context()));
        for (const auto& [original, source] : c.rules) {
            add(QString::fromUtf8(original), QStringLiteral("x"), source);
        }
        auto view = page();
        view->setSearchText(QString::fromUtf8(c.search));

        EXPECT_EQ(view->content(), c.content);
        DictionaryHeader* header = view->header();
        EXPECT_EQ(header->removeAllButton()->isVisible(), c.removeAll);
        EXPECT_EQ(header->exportAction()->isEnabled(), c.removeAll);
        EXPECT_TRUE(header->importAction()->isEnabled());
        EXPECT_TRUE(header->templateAction()->isEnabled());
        EXPECT_TRUE(header->packsButton()->isEnabled());
        EXPECT_TRUE(header->addButton()->isEnabled());
    }
}

// The header's menu and trash symbols and the empty page's example pills grow with the desktop's font as the words
// beside them do: the pill's arrow and room, not only its words.
TEST_F(WordReplacementViewTest, TheMenuSymbolAndTheExamplesGrowWithTheFont) {
    ASSERT_TRUE(RuleChanges::deleteAllRules(context()));
    const auto measure = [this] {
        auto view = page();
        ExamplePill wordsOnly(QStringLiteral("gonna"), QStringLiteral("going to"));
        const QList<ExamplePill*> pills = view->findChildren<ExamplePill*>();
        EXPECT_FALSE(pills.isEmpty());
        const QFontMetrics words(
            TextStyles::systemFont(ExamplePill::kTextPixels, QFont::Normal, FontDesign::monospaced));
        // What the pill holds besides its two words: its room, its gaps and its arrow.
        const int around = wordsOnly.sizeHint().width() - words.horizontalAdvance(QStringLiteral("gonna")) -
                           words.horizontalAdvance(QStringLiteral("going to"));
        return std::tuple{view->header()->moreButton()->iconSize().width(),
                          view->header()->removeAllButton()->iconSize().width(), around};
    };
    ApplicationFont font;
    const auto [designedSymbol, designedTrash, designedRoom] = measure();
    ApplicationFont::setPixels(20);
    const auto [grownSymbol, grownTrash, grownRoom] = measure();
    EXPECT_GT(grownSymbol, designedSymbol);
    EXPECT_GT(grownTrash, designedTrash) << "the Remove All trash beside the grown Packs and Add";
    EXPECT_GT(grownRoom, designedRoom * 5 / 4);
}

// A rule's switch in the list is the size of every other switch beside words of its size (the learn sheet's,
// the settings'), at the design's font and larger ones: it grows with the row's words instead of staying
// the design's 30 by 17 beside them.
TEST_F(WordReplacementViewTest, ARowsSwitchIsTheSizeOfEverySwitchBesideItsWords) {
    WordReplacement* gonna = add(QStringLiteral("gonna"), QStringLiteral("going to"));
    ApplicationFont font;
    for (const int pixels : {13, 16, 20}) {
        SCOPED_TRACE(pixels);
        ApplicationFont::setPixels(pixels);
        auto view = page();
        const QRect drawn = rowPart(*view, gonna, &ReplacementRowDelegate::RowGeometry::toggle);
        ToggleSwitch sheets(QString(), TextStyle::body);
        EXPECT_EQ(drawn.size(), sheets.trackRect().size());
        EXPECT_GE(drawn.height(), 17 * pixels / 13);
        EXPECT_TRUE(rowPart(*view, gonna, &ReplacementRowDelegate::RowGeometry::card).contains(drawn))
            << "inside its row's card";
    }
}

// The empty page's example pills stand apart from the page in dark as in light: the faint accent that
// sets them off a light page all but vanishes on a dark one. Measured on the drawn pixels, at the pill's
// rounded end, clear of its words.
TEST_F(WordReplacementViewTest, TheExamplePillsStandApartFromThePageInBothAppearances) {
    ASSERT_TRUE(RuleChanges::deleteAllRules(context()));
    double lightSeparation = 0;
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        auto view = page();
        const QList<ExamplePill*> pills = view->findChildren<ExamplePill*>();
        ASSERT_FALSE(pills.isEmpty());
        ExamplePill* pill = pills.constFirst();
        const QImage shot = view->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const QPoint inPill = pill->mapTo(view.get(), QPoint(4, pill->height() / 2));
        const QPoint besidePill = pill->mapTo(view.get(), QPoint(-6, pill->height() / 2));
        const double separation = contrastRatio(shot.pixelColor((QPointF(inPill) * ratio).toPoint()),
                                                shot.pixelColor((QPointF(besidePill) * ratio).toPoint()));
        if (std::string(look) == "light") {
            lightSeparation = separation;
            EXPECT_GT(separation, 1.05) << look;
        } else {
            EXPECT_GE(separation, lightSeparation) << look;
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

TEST_F(WordReplacementViewTest, ASearchListsEveryMatchAsTypedAndClearingItBringsTheSectionsBack) {
    add(QStringLiteral("gonna"), QStringLiteral("going to"), Source::manual, 3);
    add(QStringLiteral("Wanna"), QStringLiteral("want to"), Source::autoLearned, 2, false);
    add(QStringLiteral("my email"), QStringLiteral("me@example.com"), Source::shortcut, 1);
    add(QStringLiteral("ur"), QStringLiteral("your"), Source::manual, 1);
    auto view = page();

    struct Step {
        const char* typed;
        QStringList listed;
        const char* count;   // said above the list; a search that finds nothing says nothing
        QStringList groups;  // the section each result comes from, said beside it
    };
    const Step steps[] = {
        // One space: every rule with a space in either text, the disabled rule and the shortcut included.
        {" ", {"Wanna", "gonna", "my email"}, "3 matches", {"Recently Auto-Learned", "Manual Entries", "Shortcuts"}},
        {"WANT", {"Wanna"}, "1 match", {"Recently Auto-Learned"}},
        {"zebra", {}, "", {}},
    };
    EXPECT_EQ(view->matchCountText(), QString());
    for (const Step& step : steps) {
        view->setSearchText(QString::fromUtf8(step.typed));
        EXPECT_EQ(view->content(), Content::flatList) << step.typed;
        EXPECT_EQ(listedTriggers(*view), step.listed) << step.typed;
        EXPECT_EQ(view->matchCountText(), QString::fromUtf8(step.count)) << step.typed;
        QStringList groups;
        for (int row = 0; row < model(*view)->rowCount(); ++row) {
            groups << model(*view)->index(row).data(ReplacementListModel::GroupRole).toString();
        }
        EXPECT_EQ(groups, step.groups) << step.typed;
    }

    view->searchField()->clearButton()->click();
    EXPECT_EQ(view->searchText(), QString());
    EXPECT_EQ(view->content(), Content::groupedSections);
    EXPECT_EQ(view->matchCountText(), QString());
    EXPECT_EQ(sections(*view), QStringList({"Recently Auto-Learned:1", "Manual Entries:2"}));
}

// The section a result names is the one the rule is listed under now: a rule pushed out of the five
// newest learned ones by newer rules, or moved to another source, while the search shows it.
TEST_F(WordReplacementViewTest, ASearchNamesEachResultsSectionAsItIsAfterEveryChange) {
    WordReplacement* kept = add(QStringLiteral("tmrw"), QStringLiteral("tomorrow"), Source::autoLearned, 10);
    auto view = page();
    view->setSearchText(QStringLiteral("tmrw"));
    const auto groupOfFirst = [&] { return model(*view)->index(0).data(ReplacementListModel::GroupRole).toString(); };
    EXPECT_EQ(groupOfFirst(), QStringLiteral("Recently Auto-Learned"));

    for (int i = 0; i < 5; ++i) {
        add(QStringLiteral("newer %1").arg(i), QStringLiteral("x"), Source::autoLearned, i);
    }
    ASSERT_EQ(listedTriggers(*view), QStringList{"tmrw"});
    EXPECT_EQ(groupOfFirst(), QStringLiteral("Older Auto-Learned"));

    kept->setSourceRaw(WordReplacement::sourceText(Source::manual));
    ASSERT_TRUE(context().save());
    EXPECT_EQ(groupOfFirst(), QStringLiteral("Manual Entries"));
}

TEST_F(WordReplacementViewTest, RowControlsToggleEditAndDeleteTheirRule) {
    WordReplacement* gonna = add(QStringLiteral("gonna"), QStringLiteral("going to"));
    WordReplacement* wanna = add(QStringLiteral("wanna"), QStringLiteral("want to"), Source::manual, 1);
    auto view = page();
    warmRuleCache(context());
    ASSERT_FALSE(ruleCacheIsEmpty());

    clickRowPart(*view, gonna, &ReplacementRowDelegate::RowGeometry::toggle);

    EXPECT_EQ(stored(), QStringList({"gonna|going to|0|manual", "wanna|want to|1|manual"})) << "one click, one flip";
    EXPECT_TRUE(ruleCacheIsEmpty());
    EXPECT_FALSE(context().hasChanges());

    clickRowPart(*view, wanna, &ReplacementRowDelegate::RowGeometry::edit);
    EditReplacementSheet* edit = view->editSheet();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->replacement(), wanna);
    edit->cancelButton()->click();

    clickRowPart(*view, wanna, &ReplacementRowDelegate::RowGeometry::remove);
    EXPECT_EQ(stored(), QStringList({"gonna|going to|0|manual"})) << "deleted at once, nothing asked";
    EXPECT_EQ(listedTriggers(*view), QStringList({"gonna"}));

    // The last rule of the page gone: the empty state.
    clickRowPart(*view, gonna, &ReplacementRowDelegate::RowGeometry::remove);
    EXPECT_EQ(view->content(), Content::emptyState);
}

// The originals of a list keep one column whatever their length: a long one is cut inside its half of the
// row (and read whole in its tooltip) rather than pushing its arrow and replacement out of line with the
// rows around it, whether the replacement beside it is short or long.
TEST_F(WordReplacementViewTest, LongOriginalsAreCutInsideTheOneOriginalColumn) {
    WordReplacement* plain = add(QStringLiteral("gonna"), QStringLiteral("going to"));
    WordReplacement* roomy =
        add(QStringLiteral("kubernetes cluster, kube cluster, the cluster"), QStringLiteral("k8s"));
    WordReplacement* crowded = add(QStringLiteral("kubernetes clusters, kube clusters, the clusters"),
                                   QStringLiteral("a Kubernetes cluster in production"));
    auto view = page();
    using Row = ReplacementRowDelegate::RowGeometry;
    const QFontMetrics words(TextStyles::font(TextStyle::body));
    ASSERT_GT(words.horizontalAdvance(roomy->originalText()), rowPart(*view, plain, &Row::trigger).width())
        << "the original must be longer than its half for this to show anything";

    ReplacementListView* list = view->listView();
    for (const WordReplacement* rule : {roomy, crowded}) {
        SCOPED_TRACE(rule->originalText().toStdString());
        EXPECT_EQ(rowPart(*view, rule, &Row::trigger).width(), rowPart(*view, plain, &Row::trigger).width());
        EXPECT_EQ(rowPart(*view, rule, &Row::arrow).left(), rowPart(*view, plain, &Row::arrow).left());
        EXPECT_EQ(rowPart(*view, rule, &Row::replacement).left(), rowPart(*view, plain, &Row::replacement).left());
        const QPoint point = rowPart(*view, rule, &Row::trigger).center();
        QHelpEvent help(QEvent::ToolTip, point, list->viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(list->viewport(), &help);
        EXPECT_TRUE(QToolTip::isVisible() && QToolTip::text().contains(rule->originalText()))
            << "the cut original is read whole in its tooltip";
        QToolTip::hideText();
    }
}

// A word replacement whose original is a phrase of everyday speech is marked in the list as its edit sheet
// warns of it: "Common phrase" under it, the sheet's own warning under the pointer. Each original of a
// rule counts; a mishearing no sentence has keeps its plain label. A voice shortcut a search lists here is
// marked as a shortcut: with a shortcut's advice, and not at all for a "my …" keyword its own sheet exempts.
TEST_F(WordReplacementViewTest, TheListMarksTheOriginalsTheEditSheetWarnsOf) {
    const struct {
        const char* original;
        Source source;
        const char* label;
        const char* warning;
    } cases[] = {
        {"my name", Source::manual, "Common phrase",
         "\u201Cmy name\u201D is a common phrase \u2014 it may fire during normal speech. Consider a more specific "
         "original."},
        {"priya, the office", Source::manual, "Common phrase",
         "\u201Cthe office\u201D is a common phrase \u2014 it may fire during normal speech. Consider a more "
         "specific original."},
        {"gonna", Source::manual, "Original", ""},
        {"my gonna", Source::manual, "Original", ""},
        {"my email", Source::shortcut, "Original", ""},
        {"the plan", Source::shortcut, "Common phrase",
         "\u201Cthe plan\u201D is a common phrase \u2014 it may fire during normal speech. Consider "
         "\u201Cinsert the plan\u201D."},
    };
    std::vector<WordReplacement*> rules;
    for (const auto& c : cases) {
        rules.push_back(add(QString::fromUtf8(c.original), QStringLiteral("replacement"), c.source));
    }
    auto view = page();
    ReplacementListView* list = view->listView();
    const ReplacementRowDelegate* rows = list->rowDelegate();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].original);
        // Voice shortcuts are listed here only by a search.
        view->setSearchText(cases[i].source == Source::shortcut ? QString::fromUtf8(cases[i].original) : QString());
        EXPECT_EQ(rows->triggerLabel(*rules[i]), QString::fromUtf8(cases[i].label));
        const int row = list->listModel()->rowOf(rules[i]);
        ASSERT_GE(row, 0);
        const QModelIndex index = list->model()->index(row, 0);
        const QPoint point = rowPart(*view, rules[i], &ReplacementRowDelegate::RowGeometry::trigger).center();
        EXPECT_EQ(rows->toolTipAt(list->visualRect(index), index, point), QString::fromUtf8(cases[i].warning));

        // The sheet the row's Edit opens says the same.
        EditReplacementSheet sheet(rules[i], context());
        EXPECT_EQ(sheet.warningText(), QString::fromUtf8(cases[i].warning));
    }
}

TEST_F(WordReplacementViewTest, RowsExplainTheirControlsAndShowDisabledRulesFaded) {
    WordReplacement* on = add(QStringLiteral("gonna"), QStringLiteral("going to"));
    WordReplacement* off = add(QStringLiteral("wanna"), QStringLiteral("want to"), Source::manual, 1, false);
    auto view = page();
    ReplacementListView* list = view->listView();

    const auto toolTipAt = [list](const QPoint& point) {
        QHelpEvent help(QEvent::ToolTip, point, list->viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(list->viewport(), &help);
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return text;
    };
    using Geometry = ReplacementRowDelegate::RowGeometry;
    EXPECT_EQ(toolTipAt(rowPart(*view, on, &Geometry::toggle).center()), QStringLiteral("Enabled"));
    EXPECT_EQ(toolTipAt(rowPart(*view, off, &Geometry::toggle).center()), QStringLiteral("Disabled"));
    EXPECT_EQ(toolTipAt(rowPart(*view, on, &Geometry::edit).center()), QStringLiteral("Edit replacement"));
    EXPECT_EQ(toolTipAt(rowPart(*view, on, &Geometry::remove).center()), QStringLiteral("Delete replacement"));

    // The trigger of a disabled rule is drawn lighter than that of an enabled one.
    const QImage picture = list->viewport()->grab().toImage();
    const auto darkest = [&picture](const QRect& area) {
        int lightness = 255;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                lightness = std::min(lightness, picture.pixelColor(x, y).lightness());
            }
        }
        return lightness;
    };
    const qreal ratio = picture.devicePixelRatio();
    const auto scaled = [ratio](const QRect& area) {
        return QRect((QRectF(area).topLeft() * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize());
    };
    EXPECT_LT(darkest(scaled(rowPart(*view, on, &Geometry::trigger))) + 40,
              darkest(scaled(rowPart(*view, off, &Geometry::trigger))));
}

// Edit and Delete rest quieter than under the pointer, yet their symbols stay findable (3:1) and their labels
// readable (4.5:1) against the button's plate and the card around it, measured on the drawn pixels in both
// appearances.
TEST_F(WordReplacementViewTest, RestingRowButtonsAreQuieterYetStandOutFromTheirCard) {
    WordReplacement* rule = add(QStringLiteral("gonna"), QStringLiteral("going to"));
    using Geometry = ReplacementRowDelegate::RowGeometry;
    struct Button {
        const char* name;
        QRect Geometry::*part;
    };
    const Button buttons[] = {{"Edit (pencil)", &Geometry::edit}, {"Delete (red trash)", &Geometry::remove}};

    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        auto view = page();
        ReplacementListView* list = view->listView();
        const QRect card = rowPart(*view, rule, &Geometry::card);
        // Only this test's pointer moves over the list: the session's real one, wherever other tests left it,
        // must not hover the row or take the hover from it; nor may the keyboard be on the row.
        list->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
        list->clearFocus();
        // The pointer over the row's card, or gone from the list.
        const auto shot = [&](bool hovered) {
            const QPointF point = hovered ? QPointF(card.center()) : QPointF(-1, -1);
            QHoverEvent hover(hovered ? QEvent::HoverMove : QEvent::HoverLeave, point,
                              list->viewport()->mapToGlobal(point), QPointF(-1, -1));
            QApplication::sendEvent(list->viewport(), &hover);
            list->finishAnimation();
            QApplication::processEvents();
            return list->viewport()->grab().toImage();
        };
        const QImage resting = shot(false);
        const QImage hovered = shot(true);
        const qreal ratio = resting.devicePixelRatio();
        const auto scaled = [ratio](const QRect& area) {
            return QRect((QRectF(area).topLeft() * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize());
        };
        for (const Button& button : buttons) {
            const QRect plate = rowPart(*view, rule, button.part);
            // The symbol sits at the button's leading end, before its label.
            const QRect symbol =
                scaled(QRect(plate.left() + 3, plate.top() + 3, plate.height() - 4, plate.height() - 6));
            // The card just before the button, clear of its plate.
            const QColor cardAround =
                resting.pixelColor(scaled(QRect(plate.left() - 4, plate.center().y(), 1, 1)).topLeft());
            const std::string where = std::string(button.name) + " in " + look;

            const double onPlate = strongestContrast(resting, symbol);
            EXPECT_GE(onPlate, 3.0) << where << ", resting, on its plate";
            EXPECT_GE(strongestContrastOn(resting, symbol, cardAround), 3.0) << where << ", resting, on the card";
            EXPECT_GT(strongestContrast(hovered, symbol), onPlate + 0.5) << where << ": hovered stands out more";
            // Its label is text: text's 4.5:1, on the plate and on the card.
            const QRect label = scaled(QRect(plate.left() + plate.height(), plate.top() + 3,
                                             plate.width() - plate.height() - 4, plate.height() - 6));
            EXPECT_GE(strongestContrast(resting, label), 4.5) << where << ", resting label, on its plate";
            EXPECT_GE(strongestContrastOn(resting, label, cardAround), 4.5) << where << ", resting label, on the card";
            // Under the pointer, as on the keyboard's row, Delete stays red in either appearance: not the
            // text's white where a red dark enough to read cannot be found.
            int reddest = 0;
            for (int y = label.top(); y <= label.bottom(); ++y) {
                for (int x = label.left(); x <= label.right(); ++x) {
                    const QColor pixel = hovered.pixelColor(x, y);
                    reddest = std::max(reddest, pixel.red() - std::max(pixel.green(), pixel.blue()));
                }
            }
            EXPECT_EQ(reddest > 20, button.part == &Geometry::remove) << where << ", hovered label";
            // Under the pointer the plate shows in full, with a control's edge: 3:1 on the card.
            const QPoint top = scaled(QRect(plate.center().x(), plate.top(), 1, 1)).topLeft();
            const QColor hoveredCard =
                hovered.pixelColor(scaled(QRect(plate.left() - 4, plate.center().y(), 1, 1)).topLeft());
            double edge = 1;
            for (int dy = -1; dy <= 1; ++dy) {
                edge = std::max(edge, contrastRatio(hovered.pixelColor(top + QPoint(0, dy)), hoveredCard));
            }
            EXPECT_GE(edge, 3.0) << where << ", hovered edge";
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

TEST_F(WordReplacementViewTest, TextsOfRulesAreDrawnAsTypedNeverAsMarkup) {
    WordReplacement* markup = add(QStringLiteral("<img src=x><b>"), QStringLiteral("<i>plain</i>"));
    auto view = page();
    using Geometry = ReplacementRowDelegate::RowGeometry;
    const QImage picture = view->listView()->viewport()->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    const QRect trigger = rowPart(*view, markup, &Geometry::trigger);
    // Read as markup, the trigger would draw nothing at all; as typed it is a line of dark glyphs.
    int inked = 0;
    for (int y = static_cast<int>(trigger.top() * ratio); y < static_cast<int>(trigger.bottom() * ratio); ++y) {
        for (int x = static_cast<int>(trigger.left() * ratio); x < static_cast<int>(trigger.right() * ratio); ++x) {
            inked += picture.pixelColor(x, y).lightness() < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 60);

    view->presentEditSheet(markup);
    EditReplacementSheet* edit = view->editSheet();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->originalField()->text(), QStringLiteral("<img src=x><b>"));
}

TEST_F(WordReplacementViewTest, FailedRowActionsTakeBackWhatTheyChangedAndSaySo) {
    WordReplacement* gonna = add(QStringLiteral("gonna"), QStringLiteral("going to"));
    add(QStringLiteral("wanna"), QStringLiteral("want to"), Source::manual, 1);
    // Unsaved work of someone else on the shared context, which a failure must neither save nor drop.
    WordReplacement* pending = context().insert(
        std::make_unique<WordReplacement>(QStringLiteral("pending"), QStringLiteral("p"), Source::manual, m_clock));
    auto view = page();
    const QStringList before = stored();

    struct Case {
        const char* statement;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"UPDATE", [&] { clickRowPart(*view, gonna, &ReplacementRowDelegate::RowGeometry::toggle); }},
        {"DELETE", [&] { clickRowPart(*view, gonna, &ReplacementRowDelegate::RowGeometry::remove); }},
        {"DELETE", [&] { view->removeAllReplacements(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        refuse(QString::fromLatin1(c.statement));
        c.act();

        EXPECT_EQ(view->alertMessage().value_or(QString()), alertText(*view));
        EXPECT_TRUE(alertText(*view).startsWith(QStringLiteral("Failed to save: "))) << alertText(*view).toStdString();
        EXPECT_TRUE(alertText(*view).contains(refusal())) << alertText(*view).toStdString();
        EXPECT_EQ(stored(), before);
        EXPECT_TRUE(gonna->isEnabled()) << "the row shows what is stored";
        EXPECT_FALSE(gonna->isDeleted());
        EXPECT_EQ(listedTriggers(*view), QStringList({"gonna", "wanna"}));
        EXPECT_FALSE(pending->isDeleted()) << "other pending work stays pending";
        if (ConfirmationSheet* alert = view->alert()) {
            alert->actionButton()->click();
        }
        EXPECT_FALSE(view->alertMessage().has_value());
        lift(QString::fromLatin1(c.statement));
    }

    context().remove(pending);
    clickRowPart(*view, gonna, &ReplacementRowDelegate::RowGeometry::toggle);
    EXPECT_EQ(stored(), QStringList({"gonna|going to|0|manual", "wanna|want to|1|manual"})) << "a retry flips once";
}

TEST_F(WordReplacementViewTest, RemoveAllAsksWithTheCountOfEveryRuleShortcutsIncluded) {
    add(QStringLiteral("gonna"), QStringLiteral("going to"));
    add(QStringLiteral("my email"), QStringLiteral("me@example.com"), Source::shortcut);
    writePack("legal", {{"habeus", "habeas"}});
    add(QStringLiteral("habeus"), QStringLiteral("habeas"), Source::dictionaryPack, 0, false);
    auto view = page();

    view->header()->removeAllButton()->click();
    ConfirmationSheet* ask = view->removeAllConfirmation();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->title(), QStringLiteral("Remove All Entries?"));
    EXPECT_EQ(ask->message(), QStringLiteral("This will delete all 3 dictionary entries. This cannot be undone."));
    ASSERT_NE(ask->cancelButton(), nullptr);
    ASSERT_NE(ask->button(QStringLiteral("Remove All")), nullptr);

    ask->reject();
    EXPECT_EQ(storedCount(), 3) << "cancelling removes nothing";

    view->header()->removeAllButton()->click();
    ConfirmationSheet* confirmation = view->removeAllConfirmation();
    ASSERT_NE(confirmation, nullptr);
    confirmation->button(QStringLiteral("Remove All"))->click();
    EXPECT_EQ(storedCount(), 0);
    EXPECT_EQ(view->content(), Content::emptyState);
    EXPECT_FALSE(view->header()->removeAllButton()->isVisible());
    EXPECT_TRUE(view->shortcutsView()->showsEmptyState());
}

// Each tab has its header: what it does and its own controls, one Add among them; Ctrl+N is that Add.
TEST_F(WordReplacementViewTest, EachTabsHeaderCarriesItsOwnControlsAndCtrlNAddsWhatTheTabLists) {
    add(QStringLiteral("gonna"), QStringLiteral("going to"));
    auto view = page();
    DictionaryHeader* header = view->header();
    EXPECT_EQ(WordReplacementView::tabTitle(WordReplacementView::DictionaryTab::corrections),
              QStringLiteral("Corrections"));
    EXPECT_EQ(header->subtitle(), QStringLiteral("Automatically replace words during transcription"));
    for (QWidget* control : std::initializer_list<QWidget*>{header->packsButton(), header->moreButton(),
                                                            header->removeAllButton(), header->addButton()}) {
        EXPECT_TRUE(control->isVisible());
    }
    EXPECT_FALSE(header->addShortcutButton()->isVisible());

    view->setSelectedTab(WordReplacementView::DictionaryTab::shortcuts);
    EXPECT_EQ(header->subtitle(), QStringLiteral("Say a keyword while recording to insert longer text"));
    for (QWidget* control : std::initializer_list<QWidget*>{header->packsButton(), header->moreButton(),
                                                            header->removeAllButton(), header->addButton()}) {
        EXPECT_FALSE(control->isVisible());
    }
    // No shortcut yet: the empty state's "Add Shortcut" is the only one on screen, not two of one name.
    EXPECT_FALSE(header->addShortcutButton()->isVisible());
    ASSERT_TRUE(view->shortcutsView()->emptyStateButton()->isVisible());
    EXPECT_EQ(view->shortcutsView()->emptyStateButton()->text(), QStringLiteral("Add Shortcut"));
    add(QStringLiteral("insert my email"), QStringLiteral("me@example.com"), Source::shortcut);
    ASSERT_FALSE(view->shortcutsView()->showsEmptyState());
    ASSERT_TRUE(header->addShortcutButton()->isVisible());
    EXPECT_EQ(header->addShortcutButton()->text(), QStringLiteral("Add Shortcut"));
    header->addShortcutButton()->click();
    ASSERT_NE(view->shortcutsView()->addSheet(), nullptr);
    view->shortcutsView()->addSheet()->cancelButton()->click();
    view->setSelectedTab(WordReplacementView::DictionaryTab::corrections);
    EXPECT_FALSE(header->addShortcutButton()->isVisible()) << "a shortcut is added on its own tab";

    struct Case {
        WordReplacementView::DictionaryTab tab;
        bool shortcut;
    };
    for (const Case c : {Case{WordReplacementView::DictionaryTab::corrections, false},
                         Case{WordReplacementView::DictionaryTab::shortcuts, true}}) {
        SCOPED_TRACE(WordReplacementView::tabTitle(c.tab).toStdString());
        auto fresh = page();
        fresh->setSelectedTab(c.tab);
        focusAsByTab(fresh->tabPicker());
        QTest::keyClick(fresh->tabPicker(), Qt::Key_N, Qt::ControlModifier);
        AddReplacementSheet* replacement = fresh->addSheet();
        AddShortcutSheet* shortcut = fresh->shortcutsView()->addSheet();
        EXPECT_EQ(replacement != nullptr && replacement->isVisible(), !c.shortcut);
        EXPECT_EQ(shortcut != nullptr && shortcut->isVisible(), c.shortcut);
        if (replacement != nullptr) {
            replacement->cancelButton()->click();
        }
        if (shortcut != nullptr) {
            shortcut->cancelButton()->click();
        }
    }
}

TEST_F(WordReplacementViewTest, TheKeyboardWalksHeadersAndRulesAndActsOnTheCurrentOne) {
    add(QStringLiteral("alpha"), QStringLiteral("A"), Source::autoLearned);
    WordReplacement* gonna = add(QStringLiteral("gonna"), QStringLiteral("going to"));
    WordReplacement* wanna = add(QStringLiteral("wanna"), QStringLiteral("want to"));
    auto view = page();
    ReplacementListView* list = view->listView();
    ReplacementListModel* rows = model(*view);
    const auto current = [&] {
        const int row = list->currentIndex().row();
        if (const WordReplacement* rule = rows->ruleAt(row)) {
            return rule->originalText();
        }
        const DictionarySection* section = rows->sectionAt(row);
        return section != nullptr ? section->title : QStringLiteral("(row %1)").arg(row);
    };
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(list, key);
        list->finishAnimation();
    };

    EXPECT_EQ(list->focusPolicy(), Qt::TabFocus) << "a click leaves the focus where the user types";
    focusAsByTab(list);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(current(), QStringLiteral("Recently Auto-Learned")) << "the first row that shows";

    // The closing rows of sections are passed over; the header's own keys fold and unfold it.
    press(Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("alpha"));
    press(Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("Manual Entries"));
    press(Qt::Key_Right);
    EXPECT_TRUE(m_defaults.boolValue(QStringLiteral("dict_otherExpanded"), true)) << "already unfolded";
    press(Qt::Key_Left);
    EXPECT_FALSE(m_defaults.boolValue(QStringLiteral("dict_otherExpanded"), true));
    EXPECT_EQ(listedTriggers(*view), QStringList({"alpha"}));
    press(Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("Manual Entries")) << "nothing below a folded last section";
    press(Qt::Key_Space);
    EXPECT_EQ(listedTriggers(*view), QStringList({"alpha", "gonna", "wanna"}));

    // A rule's keys: its switch, its sheet, its deletion; the current row stays with the rule after the
    // page has read the rules again.
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    EXPECT_FALSE(gonna->isEnabled());
    EXPECT_TRUE(stored().contains(QStringLiteral("gonna|going to|0|manual")));
    EXPECT_EQ(current(), QStringLiteral("gonna"));
    press(Qt::Key_Return);
    EditReplacementSheet* edit = view->editSheet();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->replacement(), gonna);
    edit->cancelButton()->click();
    // A rule saved elsewhere lands above the current one, which stays current.
    add(QStringLiteral("aaa"), QStringLiteral("b"));
    ASSERT_EQ(sectionTriggers(*view, QStringLiteral("manual")), QStringList({"aaa", "gonna", "wanna"}));
    EXPECT_EQ(current(), QStringLiteral("gonna"));

    press(Qt::Key_End);
    EXPECT_EQ(current(), QStringLiteral("wanna"));
    press(Qt::Key_Backspace);
    EXPECT_EQ(storedCount(), 4) << "only Delete deletes";
    press(Qt::Key_Delete);
    EXPECT_EQ(rows->rowOf(wanna), -1);
    EXPECT_EQ(storedCount(), 3);
    EXPECT_EQ(current(), QStringLiteral("gonna")) << "the last row gone: the one before it";
    press(Qt::Key_Home);
    EXPECT_EQ(current(), QStringLiteral("Recently Auto-Learned"));

    // The search's flat list has rule rows only.
    view->setSearchText(QStringLiteral("a"));
    const QStringList found = listedTriggers(*view);
    ASSERT_EQ(found.size(), 3);
    press(Qt::Key_Home);
    EXPECT_EQ(current(), found[0]);
    press(Qt::Key_Down);
    EXPECT_EQ(current(), found[1]);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(current(), found[0]) << "nothing above the first row";
}

TEST_F(WordReplacementViewTest, PagingKeysMoveAScreenAtATimeAndKeepTheCurrentRuleInSight) {
    for (int i = 0; i < 40; ++i) {
        add(QStringLiteral("manual %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("x"), Source::manual, i + 1);
    }
    auto view = page();
    ReplacementListView* list = view->listView();
    QScrollBar* scroll = list->verticalScrollBar();
    focusAsByTab(list);
    const auto current = [list] { return list->visualRect(list->currentIndex()); };
    // Where the current row stands in the whole list, however far it is scrolled.
    const auto place = [&] { return current().top() + scroll->value(); };
    const auto inSight = [&] { return list->viewport()->rect().contains(current()); };
    const int screen = list->viewport()->height();

    int before = place();
    QTest::keyClick(list, Qt::Key_PageDown);
    EXPECT_GE(place() - before, screen) << "a screen on";
    EXPECT_LT(place() - before, screen + current().height()) << "and no further than the row that reaches it";
    EXPECT_GT(scroll->value(), 0);
    EXPECT_TRUE(inSight());

    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(model(*view)->ruleAt(list->currentIndex().row())->originalText(), QStringLiteral("manual 39"));
    EXPECT_EQ(scroll->value(), scroll->maximum());
    EXPECT_TRUE(inSight());

    before = place();
    QTest::keyClick(list, Qt::Key_PageUp);
    EXPECT_GE(before - place(), screen);
    EXPECT_TRUE(inSight());
}

TEST_F(WordReplacementViewTest, RulesSavedElsewhereShowAtOnceKeepingSearchFoldingAndScroll) {
    for (int i = 0; i < 40; ++i) {
        add(QStringLiteral("manual %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("x"), Source::manual, i + 1);
    }
    auto view = page();
    QScrollBar* scroll = view->listView()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 200);
    scroll->setValue(200);

    // The add-to-dictionary sheet writes into the same context as the page.
    AddToDictionarySheet sheet(QStringLiteral("kube ctl"), context());
    sheet.replacementField()->setText(QStringLiteral("kubectl"));
    sheet.addButton()->click();

    EXPECT_EQ(sectionTriggers(*view, QStringLiteral("manual")).value(0), QStringLiteral("kube ctl"));
    EXPECT_EQ(scroll->value(), 200);
    EXPECT_EQ(m_defaults.boolValue(QStringLiteral("dict_otherExpanded"), true), true);

    view->setSearchText(QStringLiteral("kube"));
    AddToDictionarySheet second(QStringLiteral("kube proxy"), context());
    second.replacementField()->setText(QStringLiteral("kube-proxy"));
    second.addButton()->click();
    EXPECT_EQ(view->searchText(), QStringLiteral("kube"));
    EXPECT_EQ(listedTriggers(*view), QStringList({"kube ctl", "kube proxy"}));

    // So do the section settings, changed anywhere.
    view->setSearchText(QString());
    m_defaults.setBool(QStringLiteral("dict_otherExpanded"), false);
    view->listView()->finishAnimation();
    EXPECT_TRUE(listedTriggers(*view).isEmpty());
}

TEST_F(WordReplacementViewTest, ALargeDictionaryIsReadInPiecesIntoExactlyTheOrderOfAWholeRead) {
    addMoreThanAReadAtOnce();
    const std::vector<QUuid> whole = wholeRead();
    auto view = page();
    ASSERT_TRUE(view->isReading());
    // On its way the dictionary is not said to be empty.
    EXPECT_NE(view->content(), Content::emptyState);
    ASSERT_TRUE(readsToTheEnd(*view));
    EXPECT_TRUE(ids(view->replacements()) == whole);
    EXPECT_EQ(view->content(), Content::groupedSections);
    EXPECT_TRUE(view->readFailureNote()->isHidden());
}

// Another program deleting a rule the page has already read, while it reads on: the page is not told (no
// save of its own), so it may still list that rule, but each later piece must start right after the last
// rule it read, not a count of rules further on, which would now step over one that is still stored.
TEST_F(WordReplacementViewTest, ARuleDeletedBehindAReadInPiecesMakesItSkipNoOther) {
    addMoreThanAReadAtOnce();
    auto view = page();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ASSERT_TRUE(view->isReading());
    ASSERT_TRUE(m_probe->execute(QStringLiteral("DELETE FROM WordReplacement WHERE Z_PK = 1")));
    ASSERT_TRUE(readsToTheEnd(*view));
    const std::vector<QUuid> listed = ids(view->replacements());
    const QSet<QUuid> shown(listed.cbegin(), listed.cend());
    int missing = 0;
    for (const QUuid& stored : wholeRead()) {
        missing += shown.contains(stored) ? 0 : 1;
    }
    EXPECT_EQ(missing, 0) << "stored rules the page never read";
}

TEST_F(WordReplacementViewTest, ChangesDuringAReadInPiecesShowOnceItEnds) {
    addMoreThanAReadAtOnce();
    auto view = page();
    ASSERT_TRUE(view->isReading());

    // Saved through the page's context, and written by another program followed by a reload.
    add(QStringLiteral("added meanwhile"), QStringLiteral("x"));
    ASSERT_TRUE(view->isReading());
    ASSERT_TRUE(m_probe->execute(QStringLiteral("DELETE FROM WordReplacement WHERE originalText = 'same'")));
    view->reload();
    ASSERT_TRUE(readsToTheEnd(*view));

    const QStringList shown = triggers(view->replacements());
    EXPECT_TRUE(shown.contains(QStringLiteral("added meanwhile")));
    EXPECT_FALSE(shown.contains(QStringLiteral("same")));
    EXPECT_EQ(shown.size(), storedCount());
    EXPECT_TRUE(ids(view->replacements()) == wholeRead());
}

// A reading in pieces ends over turns of its own: the rules and their sections taken on one, the list
// filled on the next. A rule saved in between is listed once, under its section, with every other rule.
TEST_F(WordReplacementViewTest, ARuleSavedAsAReadInPiecesEndsIsListedOnce) {
    addMoreThanAReadAtOnce();
    auto view = page();
    // One pass of the event loop at a time, until the page has taken what it read.
    for (int turn = 0; turn < 1000 && view->replacements().empty(); ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    ASSERT_FALSE(view->replacements().empty());
    ASSERT_TRUE(view->isReading()) << "the list was filled on the turn the rules were taken";
    EXPECT_TRUE(listedTriggers(*view).isEmpty());

    add(QStringLiteral("added meanwhile"), QStringLiteral("x"));
    ASSERT_TRUE(readsToTheEnd(*view));
    EXPECT_TRUE(ids(view->replacements()) == wholeRead());
    EXPECT_EQ(sectionTriggers(*view, QStringLiteral("manual")).count(QStringLiteral("added meanwhile")), 1);
    EXPECT_EQ(listedTriggers(*view).count(QStringLiteral("added meanwhile")), 1);
    EXPECT_EQ(listedTriggers(*view).size(), storedCount());
}

TEST_F(WordReplacementViewTest, APieceThatCannotBeReadKeepsWhatWasShownWithTheNote) {
    addMoreThanAReadAtOnce();
    auto view = page();
    ASSERT_TRUE(readsToTheEnd(*view));
    const std::vector<QUuid> shown = ids(view->replacements());

    view->reload();
    ASSERT_TRUE(view->isReading());
    ASSERT_TRUE(m_probe->execute(QStringLiteral("ALTER TABLE WordReplacement RENAME TO Unreachable")));
    ASSERT_TRUE(readsToTheEnd(*view));
    EXPECT_FALSE(view->readFailureNote()->isHidden());
    EXPECT_TRUE(ids(view->replacements()) == shown);
    EXPECT_EQ(view->content(), Content::groupedSections);

    ASSERT_TRUE(m_probe->execute(QStringLiteral("ALTER TABLE Unreachable RENAME TO WordReplacement")));
    view->reload();
    ASSERT_TRUE(readsToTheEnd(*view));
    EXPECT_TRUE(view->readFailureNote()->isHidden());
    EXPECT_TRUE(ids(view->replacements()) == shown);
}

// Every button that shows only a symbol says what it does, in a tooltip and to a screen reader, on both
// tabs and while a search shows its results.
TEST_F(WordReplacementViewTest, EveryButtonOfOnlyASymbolSaysWhatItDoes) {
    add(QStringLiteral("gonna"), QStringLiteral("going to"));
    add(QStringLiteral("insert my email"), QStringLiteral("me@example.com"), Source::shortcut);
    auto view = page();
    const struct {
        const char* state;
        WordReplacementView::DictionaryTab tab;
        const char* search;
    } cases[] = {
        {"corrections", WordReplacementView::DictionaryTab::corrections, ""},
        {"corrections, searching", WordReplacementView::DictionaryTab::corrections, "go"},
        {"shortcuts", WordReplacementView::DictionaryTab::shortcuts, ""},
    };
    for (const auto& c : cases) {
        view->setSelectedTab(c.tab);
        view->setSearchText(QString::fromLatin1(c.search));
        QCoreApplication::processEvents();
        const QStringList unnamed = unnamedIconButtons(*view);
        EXPECT_TRUE(unnamed.isEmpty()) << c.state << ": " << unnamed.join(u'\n').toStdString();
    }
}

}  // namespace
