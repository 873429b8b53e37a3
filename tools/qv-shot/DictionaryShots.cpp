#include "DictionaryShots.h"

#include "ShotEnvironment.h"
#include "cleanup/DictionaryListOrdering.h"
#include "cleanup/DictionaryPackService.h"
#include "cleanup/WordReplacement.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "ui/dictionary/AddReplacementSheet.h"
#include "ui/dictionary/AddShortcutSheet.h"
#include "ui/dictionary/AddToDictionarySheet.h"
#include "ui/dictionary/DictionaryPackBrowserSheet.h"
#include "ui/dictionary/EditReplacementSheet.h"
#include "ui/dictionary/PackTile.h"
#include "ui/dictionary/ReplacementListModel.h"
#include "ui/dictionary/ReplacementListView.h"
#include "ui/dictionary/ReplacementSuggestionSheet.h"
#include "ui/dictionary/WordReplacementView.h"
#include "ui/main/ContentView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>

namespace {

using Source = WordReplacement::Source;

struct DemoRule {
    const char* original;
    const char* replacement;
    Source source;
    int daysAgo;
    bool enabled = true;
};

// Learned rules (seven: five recent, two older), the user's own, and voice shortcuts.
const DemoRule kRules[] = {
    {"cubernetes", "Kubernetes", Source::autoLearned, 1},
    {"post gres", "Postgres", Source::autoLearned, 2},
    {"jason", "JSON", Source::autoLearned, 3, false},
    {"clustr", "cluster", Source::autoLearned, 5},
    {"stagng", "staging", Source::autoLearned, 8},
    {"reddis", "Redis", Source::autoLearned, 20},
    {"grafanna", "Grafana", Source::autoLearned, 41},
    {"gonna", "going to", Source::manual, 4},
    {"wanna, wana", "want to", Source::manual, 12},
    {"ur", "your", Source::manual, 30, false},
    // Turned off after it fired mid-sentence: what the common-phrase warning of its edit sheet is about.
    {"my name", "Priya Natarajan", Source::manual, 25, false},
    {"quelvox", "Quelvox", Source::manual, 60},
    {"insert my email", "priya.natarajan@example.com", Source::shortcut, 2},
    {"insert my address", "Priya Natarajan\n14 Harbour Lane\nBristol BS1 4RN", Source::shortcut, 9},
    {"sign off", "Best wishes,\nPriya", Source::shortcut, 16},
    {"the office", "Harbour Lane Studio, 14 Harbour Lane, Bristol BS1 4RN", Source::shortcut, 6},
};

void fail(const char* what) {
    std::fprintf(stderr, "qv-shot: the demo dictionary could not be stored: %s\n", what);
}

enum class Seed { all, shortcutsOnly, noShortcuts };

void seedRules(ShotEnvironment& env, Seed seed = Seed::all) {
    ModelContext& context = env.store().mainContext();
    for (const DemoRule& demo : kRules) {
        if ((seed == Seed::shortcutsOnly && demo.source != Source::shortcut) ||
            (seed == Seed::noShortcuts && demo.source == Source::shortcut)) {
            continue;
        }
        auto* rule = context.insert(std::make_unique<WordReplacement>(
            QString::fromUtf8(demo.original), QString::fromUtf8(demo.replacement), demo.source, env.clock()));
        rule->setDateAdded(env.clock().wallNow().addDays(-demo.daysAgo));
        rule->setEnabled(demo.enabled);
    }
    if (!context.save()) {
        fail("save");
    }
}

// Packs go in at the wall clock's time: the demo's were installed on a day of the demo's own calendar.
void installPacks(ShotEnvironment& env, const QSet<QString>& ids) {
    ModelContext& context = env.store().mainContext();
    if (!DictionaryPackService::installPacks(ids, context)) {
        fail("packs");
        return;
    }
    constexpr int kPacksDaysAgo = 14;
    const auto rules = context.fetch<WordReplacement>({});
    if (!rules) {
        fail("pack dates");
        return;
    }
    for (WordReplacement* rule : rules.value()) {
        if (rule->source() == Source::dictionaryPack) {
            rule->setDateAdded(env.clock().wallNow().addDays(-kPacksDaysAgo));
        }
    }
    if (!context.save()) {
        fail("pack dates");
    }
}

WordReplacementView* pageIn(QWidget* content) {
    return content->findChild<WordReplacementView*>();
}

QWidget* contentOnDictionary(ShotEnvironment& env) {
    auto* content = new ContentView(env.view());
    content->setSelectedView(ViewType::dictionary);
    return content;
}

WordReplacement* ruleWithTrigger(ShotEnvironment& env, const QString& trigger) {
    auto rules = env.store().mainContext().fetch<WordReplacement>(
        {.predicate = Predicate::equal(QStringLiteral("originalText"), trigger)});
    return rules && !rules.value().empty() ? rules.value().front() : nullptr;
}

}  // namespace

namespace DictionaryShots {

QWidget* page(ShotEnvironment& env, Page state) {
    switch (state) {
    case Page::sections:
    case Page::search:
    case Page::keyboard:
        seedRules(env);
        installPacks(env, {QStringLiteral("software"), QStringLiteral("music")});
        DictionaryListOrdering::togglePack(QStringLiteral("software"), env.defaults());
        break;
    case Page::allPacks: {
        QSet<QString> all;
        for (const DictionaryPack& pack : DictionaryPackService::availablePacks()) {
            all.insert(pack.id);
        }
        seedRules(env);
        installPacks(env, all);
        env.defaults().setBool(QStringLiteral("dict_recentExpanded"), false);
        env.defaults().setBool(QStringLiteral("dict_otherExpanded"), false);
        DictionaryListOrdering::togglePack(QStringLiteral("legal"), env.defaults());
        break;
    }
    case Page::shortcuts:
        seedRules(env, Seed::shortcutsOnly);
        break;
    case Page::shortcutsEmpty:
        seedRules(env, Seed::noShortcuts);
        break;
    case Page::empty:
        break;
    }
    QWidget* content = contentOnDictionary(env);
    if (WordReplacementView* view = pageIn(content)) {
        if (state == Page::search) {
            view->setSearchText(QStringLiteral("go"));
        } else if (state == Page::shortcuts || state == Page::shortcutsEmpty) {
            view->setSelectedTab(WordReplacementView::DictionaryTab::shortcuts);
        } else if (state == Page::keyboard) {
            ReplacementListView* list = view->listView();
            list->setCurrentIndex(
                list->listModel()->index(list->listModel()->rowOf(ruleWithTrigger(env, QStringLiteral("post gres")))));
            // Once the window shows: a hidden one has no focus to give.
            QTimer::singleShot(0, list, [list] { list->setFocus(Qt::TabFocusReason); });
        }
    }
    return content;
}

QWidget* addSheet(ShotEnvironment& env) {
    auto* sheet = new AddReplacementSheet(env.store().mainContext());
    // What the recogniser writes for a colleague's name: two mishearings, and one word people say in every
    // sentence, which the sheet warns about. Stray commas and spaces show how the entries are read.
    sheet->originalField()->setText(QStringLiteral("hew, hue,, you ,"));
    sheet->replacementField()->setText(QStringLiteral("Hugh"));
    return sheet;
}

QWidget* editSheet(ShotEnvironment& env) {
    seedRules(env);
    // As stored, as its row shows it: the sheet warns of it as it opens.
    return new EditReplacementSheet(ruleWithTrigger(env, QStringLiteral("my name")), env.store().mainContext());
}

QWidget* packBrowser(ShotEnvironment& env) {
    auto* sheet = new DictionaryPackBrowserSheet(env.store().mainContext(), env.clock(), [](int) {});
    for (const char* id : {"software", "therapy"}) {
        if (PackTile* tile = sheet->tile(QString::fromLatin1(id))) {
            tile->click();
        }
    }
    return sheet;
}

QWidget* shortcutSheet(ShotEnvironment& env) {
    auto* sheet = new AddShortcutSheet(env.store().mainContext());
    sheet->keywordField()->setText(QStringLiteral("my phone number"));
    sheet->expansionEditor()->setPlainText(QStringLiteral("Priya Natarajan\nMobile: +44 7700 900123\nOffice: +44 117 496 0000"));
    return sheet;
}

QWidget* shortcutEditSheet(ShotEnvironment& env) {
    seedRules(env, Seed::shortcutsOnly);
    return new AddShortcutSheet(ruleWithTrigger(env, QStringLiteral("the office")), env.store().mainContext());
}

QWidget* learnSheet(ShotEnvironment& env) {
    seedRules(env);
    const auto make = [](const char* original, const char* replacement, bool exists) {
        return ReplacementSuggestion{QUuid::createUuid(), QString::fromUtf8(original), QString::fromUtf8(replacement),
                                     !exists, exists};
    };
    const SuggestionSheetItem item = SuggestionSheetItem::make({
        make("cubernetes", "Kubernetes", true),
        make("helm chart", "Helm chart", false),
        make("argo", "Argo CD", false),
    });
    return new ReplacementSuggestionSheet(item, env.store().mainContext(), [](int) {});
}

QWidget* addToDictionarySheet(ShotEnvironment& env) {
    auto* sheet = new AddToDictionarySheet(QStringLiteral("kube ctl"), env.store().mainContext());
    sheet->replacementField()->setText(QStringLiteral("kubectl"));
    return sheet;
}

}  // namespace DictionaryShots
