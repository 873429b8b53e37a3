#include "ShotTargets.h"

#include "CommonGallery.h"
#include "DashboardShots.h"
#include "DemoEntries.h"
#include "DictionaryShots.h"
#include "IndicatorShots.h"
#include "ModelShots.h"
#include "OnboardingShots.h"
#include "SettingsShots.h"
#include "ShotChatServer.h"
#include "ShotEnvironment.h"
#include "StoreNoticeShots.h"
#include "UpdateShots.h"
#include "audio/RecordingSounds.h"
#include "controller/TranscriptionState.h"
#include "core/Transcription.h"
#include "core/TranscriptionStatus.h"
#include "hotkeys/HotkeyManager.h"
#include "insertion/AppProfileManager.h"
#include "platform/base/SystemLanguageModel.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/ApplicationWorkspace.h"
#include "platform/desktop/DesktopRoutes.h"
#include "platform/store/ModelContext.h"
#include "polish/LocalPolishService.h"
#include "ui/common/Card.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/common/Divider.h"
#include "ui/dictionary/DictionaryImport.h"
#include "ui/dictionary/WordReplacementView.h"
#include "ui/history/AudioPlayerView.h"
#include "ui/history/TranscriptionDetailView.h"
#include "ui/history/TranscriptionHistoryView.h"
#include "ui/history/TranscriptionListModel.h"
#include "ui/main/ContentView.h"
#include "ui/main/CrossFadeStack.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBarView.h"
#include "ui/main/Sidebar.h"
#include "ui/main/SidebarMiniWaveform.h"
#include "ui/onboarding/DefaultModelInstaller.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/settings/AppProfileRow.h"
#include "ui/settings/KeyboardDevicesRow.h"
#include "ui/settings/LocalPolishSection.h"
#include "ui/settings/PolishSetupHelp.h"
#include "updates/FeedbackMessageEditor.h"
#include "updates/FeedbackPopover.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QSize kWindow(950, 730);
const QSize kSidebar(200, 730);
const QSize kPage(750, 900);  // a page beside the sidebar, tall enough for all of it
const QSize kNatural;         // the widget's own size

QWidget* contentOn(ShotEnvironment& env, ViewType view) {
    auto* content = new ContentView(env.view());
    content->setSelectedView(view);
    return content;
}

// The chosen model downloaded, as it is wherever dictation has run.
void currentModelOnDisk(ShotEnvironment& env) {
    TranscriptionState& controller = env.transcriptionState();
    if (const auto& current = controller.currentTranscriptionModel()) {
        QDir().mkpath(controller.modelsDirectory());
        QFile file(QDir(controller.modelsDirectory()).filePath(current->name() + QStringLiteral(".bin")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write("ggml");
        }
        file.close();
        controller.loadAvailableModels();
    }
}

// The tray popup as a user at work sees it: the chosen model downloaded (no dictation records without
// one) and a microphone on the sound server, so at rest it is ready.
QWidget* trayPopupIn(ShotEnvironment& env, RecordingState state) {
    currentModelOnDisk(env);
    env.setRecordingState(state);
    // A plain widget: a popup would grab the pointer, and its height follows its content anyway.
    auto* popup = new MenuBarView(env.menuBarActions());
    popup->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    return popup;
}

// A glossy square with a letter: an application icon of the demo.
QIcon demoIcon(const QColor& colour, const QString& letter) {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 64);
    gradient.setColorAt(0, colour.lighter(130));
    gradient.setColorAt(1, colour);
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, 64, 64), 14, 14);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(34);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

// The App Profiles list as the settings page hosts it: three applications in a card, the first one open
// when `expanded`.
QWidget* appProfilesIn(ShotEnvironment& env, bool expanded) {
    auto* container = new QWidget;
    auto* manager = new AppProfileManager(env.defaults(), ApplicationWorkspace::shared(), env.clock(), container);
    manager->setProfile({QStringLiteral("org.gnome.Evolution"),
                         QStringLiteral("Mail"),
                         {},
                         {},
                         false,
                         {},
                         QStringLiteral("Formal English, full sentences.")});
    manager->setProfile({QStringLiteral("kitty"), QStringLiteral("kitty"), {}, false, {}, false, {}});
    const DetectedApp apps[] = {
        {QStringLiteral("org.gnome.Evolution"), QStringLiteral("Mail"), demoIcon(QColor(0x2f, 0x7c, 0xf6), "M"), {}},
        {QStringLiteral("kitty"), QStringLiteral("kitty"), demoIcon(QColor(0x3a, 0x3a, 0x3c), ">"), {}},
        {QStringLiteral("org.example.Notes"), QStringLiteral("Notes"), QIcon(), {}},
    };
    auto* outer = new QVBoxLayout(container);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* card = new Card(container);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    for (const DetectedApp& app : apps) {
        if (rows->count() > 0) {
            rows->addWidget(new Divider(Qt::Horizontal, card));
        }
        auto* row = new AppProfileRow(app, manager->profile(app.bundleID), *manager, card);
        if (expanded && rows->count() == 0) {
            row->setExpanded(true, false);
        }
        rows->addWidget(row);
    }
    outer->addWidget(card);
    outer->addStretch();
    return container;
}

// The keyboard-devices switch turned on where the keyboards cannot be read: the note beneath it.
QWidget* keyboardDevicesWithoutAccess(ShotEnvironment& env) {
    auto* container = new QWidget;
    container->setFixedWidth(640);
    auto* routes = new DesktopRoutes(container);
    InputRoute route = InputRoute::command();
    route.missingConsent = InputRoute::kNoDeviceAccess;
    routes->setKeyRoute(route);
    env.defaults().setBool(InputRoute::kUseKeyboardDevicesKey, true);
    auto* outer = new QVBoxLayout(container);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->addWidget(new KeyboardDevicesRow(env.defaults(), *routes, container));
    // The frame is taller than the row: the rest stays below it, as on the page.
    outer->addStretch(1);
    return container;
}

QWidget* sidebarIn(ShotEnvironment& env, RecordingState state) {
    env.setRecordingState(state);
    auto* sidebar = new Sidebar(env.view());
    // A voice at a good level, so the meter shows its bars rather than their resting line.
    for (SidebarMiniWaveform* meter : sidebar->findChildren<SidebarMiniWaveform*>()) {
        meter->updateBars(0.55);
        meter->finishStep();
    }
    return sidebar;
}

// A dictation being transcribed: its pending entry newest in the history, and the sidebar and the tray
// saying so.
void transcribingANewDictation(ShotEnvironment& env) {
    if (DemoEntries::transcribing(env.view().modelContext, env.clock().wallNow(),
                                  env.transcriptionState().recordingsDirectory())) {
        env.setRecordingState(RecordingState::transcribing);
    }
}

// The window content on the History page, with the page handed to `arrange` to put it in a state.
QWidget* historyIn(ShotEnvironment& env, const std::function<void(TranscriptionHistoryView&)>& arrange) {
    transcribingANewDictation(env);
    auto* content = new ContentView(env.view());
    content->setSelectedView(ViewType::history);
    if (auto* page = content->findChild<TranscriptionHistoryView*>()) {
        arrange(*page);
    }
    return content;
}

// Every divider of the window dragged as far right as it goes, once the window has its size: the
// narrowest the History page's detail can be made at this window width. The outer divider comes first,
// and the inner split view takes its new width at once.
bool dividersAtTheirRightmost(QWidget* window) {
    for (auto* splitter : window->findChildren<QSplitter*>()) {
        const int first = splitter->widget(0)->maximumWidth();
        splitter->setSizes({first, splitter->width() - splitter->handleWidth() - first});
    }
    return true;
}

// Every recording's player has read its file: the waveform, or the note that it cannot be played.
bool playersLoaded(QWidget* window) {
    for (const AudioPlayerView* player : window->findChildren<AudioPlayerView*>()) {
        if (player->isVisible() && !player->hasPlayer() && !player->isUnreadable()) {
            return false;
        }
    }
    return true;
}

// What the recordings of entries without words held is measured: their views tell the right story.
bool soundsKnown(QWidget*) {
    return !RecordingSounds::shared().isMeasuring();
}

bool playersLoadedAndSoundsKnown(QWidget* window) {
    return playersLoaded(window) && soundsKnown(window);
}

// The window content on the History page with the entry `id` selected.
QWidget* historyWithSelected(ShotEnvironment& env, const QUuid& id) {
    auto* content = new ContentView(env.view());
    content->setSelectedView(ViewType::history);
    if (auto* page = content->findChild<TranscriptionHistoryView*>()) {
        page->setSelectedIds({id});
    }
    return content;
}

// The ids of the listed entries whose text starts with one of `starts`.
QSet<QUuid> entriesStartingWith(const TranscriptionHistoryView& page, const QStringList& starts) {
    QSet<QUuid> ids;
    const TranscriptionListModel* model = page.listModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (const TranscriptionSummary* entry = model->summaryAt(row)) {
            for (const QString& start : starts) {
                if (entry->text.startsWith(start)) {
                    ids.insert(entry->id);
                }
            }
        }
    }
    return ids;
}

// The disk full as the newest dictation ended: the store never took it, and it waits in memory.
void aDictationNotSaved(ShotEnvironment& env) {
    DemoEntries::notSaved(env.store(), env.clock().wallNow(), env.transcriptionState().recordingsDirectory());
}

// A failed dictation's recording transcribed again: the retry has begun and not ended.
void aFailedDictationRetried(ShotEnvironment& env) {
    if (DemoEntries::retrying(env.view().modelContext, env.clock().wallNow(),
                              env.transcriptionState().recordingsDirectory())) {
        env.setRecordingState(RecordingState::transcribing);
    }
}

// The History page with the entry to Priya selected.
QWidget* historyWithOneEntrySelected(ShotEnvironment& env) {
    return historyIn(env, [](TranscriptionHistoryView& page) {
        page.setSelectedIds(entriesStartingWith(page, {QStringLiteral("Hi Priya")}));
    });
}

enum class PolishShot { off, serverWithModels, noServer };

// A plain page of a fixed width whose height follows what its content takes at that width, as a section in
// the settings page's scrolled column does: shown as a whole, at the design size or a larger font alike.
class ColumnPage : public QWidget {
public:
    explicit ColumnPage(int width) {
        setFixedWidth(width);
        setAutoFillBackground(true);
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::LayoutRequest && layout() != nullptr) {
            const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                             : layout()->totalSizeHint().height();
            resize(width(), height);
        }
        return handled;
    }
};

constexpr int kPolishPageWidth = 640;

// The polish section on a plain page, with a stand-in LM Studio serving three chat models (one too large
// for a small machine) and Ollama's sizes, or with nothing listening at all.
QWidget* polishSectionIn(ShotEnvironment& env, PolishShot shot) {
    auto* page = new ColumnPage(kPolishPageWidth);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 20);

    auto* chat = new ShotChatServer;
    chat->serve(QStringLiteral("/v1/models"),
                R"({"data":[{"id":"llama-3.2-3b-instruct"},{"id":"qwen2.5-vl-7b-instruct"},)"
                R"({"id":"qwen2.5-32b-instruct"},{"id":"text-embedding-nomic-embed-text-v1.5"}]})");
    // The sizes these models really have, the recommended one's the guide's figure.
    chat->serve(QStringLiteral("/api/tags"), QStringLiteral(R"({"models":[{"name":"llama-3.2-3b-instruct","size":%1},)"
                                                            R"({"name":"qwen2.5-32b-instruct","size":19851336256}]})")
                                                 .arg(PolishSetupHelp::kRecommendedDownloadBytes)
                                                 .toUtf8());
    const bool serving = shot == PolishShot::serverWithModels;
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:1/v1"));
    LocalPolishService::Options options;
    options.candidates = {{serving ? chat->url(QStringLiteral("/v1")) : nowhere, QStringLiteral("LM Studio"), false}};
    options.ollamaTagsUrl = serving ? chat->url(QStringLiteral("/api/tags")) : nowhere;
    options.lmsCandidatePaths = {};
    auto* service = new LocalPolishService(env.clock(), env.defaults(), options);
    const QString absent = env.folder() + QStringLiteral("/not-installed");
    PolishBackendDetector::Locations places{
        {absent}, {absent}, serving ? chat->url(QStringLiteral("/v1/models")) : nowhere, nowhere};

    if (shot != PolishShot::off) {
        env.defaults().setBool(QStringLiteral("LocalPolishEnabled"), true);
        env.defaults().setBool(QStringLiteral("LocalPolishAckRisk"), true);
        env.defaults().setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("server"));
    }
    auto* section = new LocalPolishSection(
        PolishSettingsState::Sources{env.defaults(), env.clock(), *service, SystemLanguageModel::system(), places});
    layout->addWidget(section);
    // Children go in the order they came, so the service and the server outlive the section.
    service->setParent(page);
    chat->setParent(page);
    return page;
}

// The polish section's queries are answered and shown.
bool polishSectionReady(QWidget* page) {
    auto* section = page->findChild<LocalPolishSection*>();
    return section != nullptr && !section->state().isSettingUp() && !section->state().isLoadingModels();
}

}  // namespace

// The one table of targets. A new page or panel adds its rows here: a name in lower case with dashes
// (page, then state: "history-empty"), what the picture shows, its size, and a function that builds
// the widget from the environment (ShotEnvironment: view() for the page's ViewEnvironment, defaults(),
// store(), setRecordingState()). `entries` fixes the number of demo entries a state needs.
const std::vector<ShotTarget>& shotTargets() {
    static const std::vector<ShotTarget> targets = {
        {QStringLiteral("common"),
         QStringLiteral("Shared look: card states, text styles, tones, hues and every symbol"), QSize(900, 760),
         [](ShotEnvironment&) -> QWidget* { return new CommonGallery; }},
        {QStringLiteral("main-window"), QStringLiteral("The main window after the first run, on the dashboard"),
         kWindow,
         [](ShotEnvironment& env) -> QWidget* {
             env.defaults().setBool(OnboardingView::completedKey, true);
             // The figures and the model of an installation that made this history, not a fresh one's.
             DashboardShots::countHistory(env);
             currentModelOnDisk(env);
             return new MainWindow(env.view(), &env.menuBarActions());
         },
         std::nullopt, DashboardShots::settled},
        {QStringLiteral("dashboard"), QStringLiteral("The window content on the Dashboard page"), kWindow,
         [](ShotEnvironment& env) {
             // The figures and the model of an installation that made this history, as in the main window.
             DashboardShots::countHistory(env);
             currentModelOnDisk(env);
             return contentOn(env, ViewType::metrics);
         },
         std::nullopt, DashboardShots::settled},
        {QStringLiteral("dashboard-empty"), QStringLiteral("The Dashboard page of a fresh installation"), kPage,
         [](ShotEnvironment& env) { return DashboardShots::empty(env); }, 0, DashboardShots::settled},
        {QStringLiteral("dashboard-seeded"),
         QStringLiteral("The Dashboard page after three weeks of dictation: story, figures, chart, newest entry"),
         kPage, [](ShotEnvironment& env) { return DashboardShots::seeded(env); }, std::nullopt,
         DashboardShots::settled},
        {QStringLiteral("dashboard-no-words"),
         QStringLiteral("The Dashboard page whose newest dictation's speech the model found no words in"), kPage,
         [](ShotEnvironment& env) { return DashboardShots::newestWithoutWords(env); }, std::nullopt,
         [](QWidget* page) { return DashboardShots::settled(page) && soundsKnown(page); }},
        {QStringLiteral("dashboard-banners"),
         QStringLiteral("The Dashboard page of a fresh installation with no model on disk and a permission missing"),
         kPage, [](ShotEnvironment& env) { return DashboardShots::banners(env); }, 0, DashboardShots::settled},
        {QStringLiteral("dashboard-recording"), QStringLiteral("The Dashboard page while a dictation records"), kPage,
         [](ShotEnvironment& env) { return DashboardShots::recording(env); }, std::nullopt, DashboardShots::lampLit},
        {QStringLiteral("dashboard-reset"),
         QStringLiteral("The Dashboard page just after Reset Statistics, beside a week of history"), kPage,
         [](ShotEnvironment& env) { return DashboardShots::afterReset(env, false); }, std::nullopt,
         DashboardShots::settled},
        {QStringLiteral("dashboard-since-reset"),
         QStringLiteral("The Dashboard page after a reset and the one dictation since: the figures say since when"),
         kPage, [](ShotEnvironment& env) { return DashboardShots::afterReset(env, true); }, std::nullopt,
         DashboardShots::settled},
        {QStringLiteral("history"), QStringLiteral("The window content on the History page"), kWindow,
         [](ShotEnvironment& env) {
             transcribingANewDictation(env);
             return contentOn(env, ViewType::history);
         }},
        {QStringLiteral("history-empty"), QStringLiteral("The History page without a single entry"), kWindow,
         [](ShotEnvironment& env) { return contentOn(env, ViewType::history); }, 0},
        {QStringLiteral("history-detail"),
         QStringLiteral("The History page with one entry selected: its detail, metrics and player"), kWindow,
         historyWithOneEntrySelected, std::nullopt, playersLoaded},
        {QStringLiteral("history-detail-narrow"),
         QStringLiteral("The History page's detail at the narrowest: the window at its smallest, both dividers dragged "
                        "to the right"),
         kWindow, historyWithOneEntrySelected, std::nullopt,
         [](QWidget* window) { return dividersAtTheirRightmost(window) && playersLoaded(window); }},
        {QStringLiteral("history-failed"),
         QStringLiteral("The History page with a failed entry selected: why it failed, and its recording that cannot "
                        "be read"),
         kWindow,
         [](ShotEnvironment& env) {
             return historyIn(env, [](TranscriptionHistoryView& page) {
                 page.setSelectedIds(entriesStartingWith(page, {QStringLiteral("Transcription Failed")}));
             });
         },
         std::nullopt, playersLoaded},
        {QStringLiteral("history-nothing-heard"),
         QStringLiteral("The History page with a dictation in which nothing was heard selected, newest"), kWindow,
         [](ShotEnvironment& env) {
             DemoEntries::nothingHeard(env.view().modelContext, env.clock().wallNow(),
                                       env.transcriptionState().recordingsDirectory());
             return historyWithSelected(env, DemoEntries::nothingHeardId());
         },
         std::nullopt, playersLoadedAndSoundsKnown},
        {QStringLiteral("history-no-words"),
         QStringLiteral("The History page with a dictation whose recording holds speech but no words were recognized "
                        "selected, newest"),
         kWindow,
         [](ShotEnvironment& env) {
             DemoEntries::noWords(env.view().modelContext, env.clock().wallNow(),
                                  env.transcriptionState().recordingsDirectory());
             return historyWithSelected(env, DemoEntries::noWordsId());
         },
         std::nullopt, playersLoadedAndSoundsKnown},
        {QStringLiteral("history-not-saved"),
         QStringLiteral("The History page with the newest dictation selected, which the full disk kept out of the "
                        "store"),
         kWindow,
         [](ShotEnvironment& env) {
             aDictationNotSaved(env);
             return historyWithSelected(env, DemoEntries::notSavedId());
         },
         std::nullopt, playersLoaded},
        {QStringLiteral("history-retrying"),
         QStringLiteral("The History page with a failed entry selected while its recording is transcribed again"),
         kWindow,
         [](ShotEnvironment& env) {
             aFailedDictationRetried(env);
             return historyWithSelected(env, DemoEntries::retryingId());
         },
         std::nullopt, playersLoaded},
        {QStringLiteral("history-editing"), QStringLiteral("The History page editing an entry's text"), kWindow,
         [](ShotEnvironment& env) {
             return historyIn(env, [](TranscriptionHistoryView& page) {
                 page.setSelectedIds(entriesStartingWith(page, {QStringLiteral("Add oat milk")}));
                 if (TranscriptionDetailView* detail = page.detailView()) {
                     detail->enterEditMode();
                     detail->editor()->setPlainText(QStringLiteral(
                         "Add oat milk, lemons, a loaf of rye bread and the good coffee beans to the shopping list."));
                 }
             });
         },
         std::nullopt, playersLoaded},
        {QStringLiteral("history-multiple"), QStringLiteral("The History page with three entries selected"), kWindow,
         [](ShotEnvironment& env) {
             return historyIn(env, [](TranscriptionHistoryView& page) {
                 page.setSelectedIds(entriesStartingWith(
                     page, {QStringLiteral("Remind me"), QStringLiteral("Hi Priya"), QStringLiteral("Add oat milk")}));
             });
         }},
        {QStringLiteral("history-no-results"), QStringLiteral("The History page searching for what no entry holds"),
         kWindow,
         [](ShotEnvironment& env) {
             return historyIn(
                 env, [](TranscriptionHistoryView& page) { page.setSearchText(QStringLiteral("zebra crossing")); });
         }},
        {QStringLiteral("models"), QStringLiteral("The window content on the Models page"), kWindow,
         [](ShotEnvironment& env) { return contentOn(env, ViewType::models); }},
        {QStringLiteral("models-busy"),
         QStringLiteral("The Models page after an automatic switch, with the current model and a download under way"),
         QSize(950, 1180), [](ShotEnvironment& env) { return ModelShots::busyPage(env); }},
        {QStringLiteral("models-no-system-speech"),
         QStringLiteral("The Models page where the system speech engine is not installed"), kWindow,
         [](ShotEnvironment& env) { return ModelShots::withoutSystemSpeech(env); }},
        {QStringLiteral("models-attention"),
         QStringLiteral("The Models page: the chosen model not downloaded, a failed download to resume or discard, a "
                        "refused import"),
         QSize(950, 1180), [](ShotEnvironment& env) { return ModelShots::needingAttention(env); }},
        {QStringLiteral("models-imported"), QStringLiteral("The Models page with an imported model in use"),
         QSize(950, 1180), [](ShotEnvironment& env) { return ModelShots::withImportedModel(env); }},
        {QStringLiteral("dictionary"),
         QStringLiteral("The Dictionary page: learned, manual and pack sections, one pack unfolded"), kWindow,
         [](ShotEnvironment& env) { return DictionaryShots::page(env, DictionaryShots::Page::sections); }},
        {QStringLiteral("dictionary-empty"), QStringLiteral("The Dictionary page without a single rule"), kWindow,
         [](ShotEnvironment& env) { return DictionaryShots::page(env, DictionaryShots::Page::empty); }},
        {QStringLiteral("dictionary-search"), QStringLiteral("The Dictionary page searching: the flat list of results"),
         kWindow, [](ShotEnvironment& env) { return DictionaryShots::page(env, DictionaryShots::Page::search); }},
        {QStringLiteral("dictionary-all-packs"),
         QStringLiteral("The Dictionary page with all thirteen packs installed, one unfolded"), kWindow,
         [](ShotEnvironment& env) { return DictionaryShots::page(env, DictionaryShots::Page::allPacks); }},
        {QStringLiteral("dictionary-shortcuts"), QStringLiteral("The Dictionary page's Shortcuts tab"), kWindow,
         [](ShotEnvironment& env) { return DictionaryShots::page(env, DictionaryShots::Page::shortcuts); }},
        {QStringLiteral("dictionary-shortcuts-empty"),
         QStringLiteral("The Dictionary page's Shortcuts tab without a shortcut: its explanation"), kWindow,
         [](ShotEnvironment& env) { return DictionaryShots::page(env, DictionaryShots::Page::shortcutsEmpty); }},
        {QStringLiteral("dictionary-keyboard"),
         QStringLiteral("The Dictionary page with the keyboard on a rule: its focus ring and its buttons in full"),
         kWindow, [](ShotEnvironment& env) { return DictionaryShots::page(env, DictionaryShots::Page::keyboard); }},
        {QStringLiteral("dictionary-add-sheet"),
         QStringLiteral("Adding rules: three entries with their preview and a common-phrase warning"), kNatural,
         [](ShotEnvironment& env) { return DictionaryShots::addSheet(env); }},
        {QStringLiteral("dictionary-edit-sheet"), QStringLiteral("Editing a rule, with a common-phrase warning"),
         kNatural, [](ShotEnvironment& env) { return DictionaryShots::editSheet(env); }},
        {QStringLiteral("dictionary-pack-browser"), QStringLiteral("The pack browser with two packs ticked"), kNatural,
         [](ShotEnvironment& env) { return DictionaryShots::packBrowser(env); }},
        {QStringLiteral("dictionary-shortcut-sheet"), QStringLiteral("Adding a voice shortcut of three lines"),
         kNatural, [](ShotEnvironment& env) { return DictionaryShots::shortcutSheet(env); }},
        {QStringLiteral("dictionary-shortcut-edit-sheet"),
         QStringLiteral("Editing a voice shortcut, its keyword starting with a common word"), kNatural,
         [](ShotEnvironment& env) { return DictionaryShots::shortcutEditSheet(env); }},
        {QStringLiteral("dictionary-learn-sheet"),
         QStringLiteral("Learning from corrections: two new rules and one already in the dictionary"), kNatural,
         [](ShotEnvironment& env) { return DictionaryShots::learnSheet(env); }},
        {QStringLiteral("add-to-dictionary"), QStringLiteral("Adding a selected word to the dictionary"), kNatural,
         [](ShotEnvironment& env) { return DictionaryShots::addToDictionarySheet(env); }},
        {QStringLiteral("settings"), QStringLiteral("The window content on the Settings page"), kWindow,
         [](ShotEnvironment& env) { return contentOn(env, ViewType::settings); }},
        {QStringLiteral("settings-recording"), QStringLiteral("The Settings page's Recording tab, every section"),
         QSize(760, 2750), [](ShotEnvironment& env) { return SettingsShots::page(env, SettingsTab::recording); }},
        {QStringLiteral("settings-second-hotkey"),
         QStringLiteral("The Recording tab's first sections with a second hotkey added, its red Remove beside it"),
         QSize(760, 900), [](ShotEnvironment& env) { return SettingsShots::secondHotkey(env); }},
        {QStringLiteral("settings-custom-key"),
         QStringLiteral("The Recording tab's first sections with a custom recording key and its recorder"),
         QSize(760, 900), [](ShotEnvironment& env) { return SettingsShots::customKey(env); }},
        {QStringLiteral("settings-keyboard-devices"),
         QStringLiteral("The keyboard-devices switch on, with no access to the keyboards"), kNatural,
         [](ShotEnvironment& env) { return keyboardDevicesWithoutAccess(env); }},
        {QStringLiteral("settings-advanced"), QStringLiteral("The Settings page's Advanced tab, every section"),
         QSize(760, 1900), [](ShotEnvironment& env) { return SettingsShots::page(env, SettingsTab::advanced); }},
        {QStringLiteral("settings-sound-and-mic"),
         QStringLiteral("The Settings page's Sound & Mic tab: cues off, three microphones"), QSize(760, 1120),
         [](ShotEnvironment& env) { return SettingsShots::soundAndMic(env, SettingsShots::SoundAndMic::cuesOff); }},
        {QStringLiteral("settings-sound-and-mic-customize"),
         QStringLiteral("The Sound & Mic tab with the cues on and Customize Sounds open"), QSize(760, 1440),
         [](ShotEnvironment& env) {
             return SettingsShots::soundAndMic(env, SettingsShots::SoundAndMic::customizeOpen);
         }},
        {QStringLiteral("settings-sound-and-mic-no-devices"),
         QStringLiteral("The Sound & Mic tab with no microphone listed"), QSize(760, 1200),
         [](ShotEnvironment& env) {
             return SettingsShots::soundAndMic(env, SettingsShots::SoundAndMic::noMicrophones);
         }},
        {QStringLiteral("settings-permissions"), QStringLiteral("The Settings page's Permissions tab, all granted"),
         QSize(760, 1500),
         [](ShotEnvironment& env) { return SettingsShots::permissions(env, SettingsShots::Permissions::allGranted); }},
        {QStringLiteral("settings-permissions-accessibility"),
         QStringLiteral("The Permissions tab with the accessibility bus switched off"), QSize(760, 1500),
         [](ShotEnvironment& env) {
             return SettingsShots::permissions(env, SettingsShots::Permissions::accessibilityMissing);
         }},
        {QStringLiteral("settings-permissions-microphone"),
         QStringLiteral("The Permissions tab without a sound server"), QSize(760, 1500),
         [](ShotEnvironment& env) {
             return SettingsShots::permissions(env, SettingsShots::Permissions::microphoneMissing);
         }},
        {QStringLiteral("settings-permissions-no-sound-settings"),
         QStringLiteral("The Permissions tab without a microphone, and no sound settings program to open"),
         QSize(760, 1500),
         [](ShotEnvironment& env) {
             return SettingsShots::permissions(env, SettingsShots::Permissions::noSoundSettings);
         }},
        {QStringLiteral("settings-permissions-none"),
         QStringLiteral("The Permissions tab with neither: no microphone, a Wayland session without XTEST"),
         QSize(760, 1500),
         [](ShotEnvironment& env) { return SettingsShots::permissions(env, SettingsShots::Permissions::bothMissing); }},
        {QStringLiteral("settings-permissions-typing-refused"),
         QStringLiteral("The Permissions tab after the desktop's user said no to Quelvox's keys (GNOME, KDE)"),
         QSize(760, 1500),
         [](ShotEnvironment& env) {
             return SettingsShots::permissions(env, SettingsShots::Permissions::typingRefused);
         }},
        {QStringLiteral("settings-about"), QStringLiteral("The Settings page's About tab"), QSize(760, 730),
         [](ShotEnvironment& env) { return SettingsShots::page(env, SettingsTab::about); }},
        {QStringLiteral("settings-search-mic"), QStringLiteral("The Settings page searching for \"mic\""),
         QSize(760, 730),
         [](ShotEnvironment& env) { return SettingsShots::page(env, SettingsTab::recording, QStringLiteral("mic")); }},
        {QStringLiteral("settings-search-none"), QStringLiteral("The Settings page searching for what nothing holds"),
         QSize(760, 400),
         [](ShotEnvironment& env) { return SettingsShots::page(env, SettingsTab::recording, QStringLiteral("xyz")); }},
        {QStringLiteral("settings-reset-app"), QStringLiteral("The confirmation of Erase Everything"), kNatural,
         [](ShotEnvironment& env) { return SettingsShots::resetAppAlert(env); }},
        {QStringLiteral("settings-reset-statistics"), QStringLiteral("The confirmation of the statistics reset"),
         kNatural, [](ShotEnvironment& env) { return SettingsShots::resetStatisticsAlert(env); }},
        {QStringLiteral("sidebar"), QStringLiteral("The sidebar at rest"), kSidebar,
         [](ShotEnvironment& env) { return sidebarIn(env, RecordingState::idle); }},
        {QStringLiteral("sidebar-recording"), QStringLiteral("The sidebar while a dictation records"), kSidebar,
         [](ShotEnvironment& env) { return sidebarIn(env, RecordingState::recording); }},
        {QStringLiteral("sidebar-transcribing"), QStringLiteral("The sidebar while a dictation is transcribed"),
         kSidebar, [](ShotEnvironment& env) { return sidebarIn(env, RecordingState::transcribing); }},
        {QStringLiteral("tray-popup"), QStringLiteral("The tray popup at rest, with the newest entry"), kNatural,
         [](ShotEnvironment& env) { return trayPopupIn(env, RecordingState::idle); }},
        {QStringLiteral("tray-popup-recording"), QStringLiteral("The tray popup while a dictation records"), kNatural,
         [](ShotEnvironment& env) { return trayPopupIn(env, RecordingState::recording); }},
        {QStringLiteral("tray-popup-nothing-heard"),
         QStringLiteral("The tray popup after a dictation in which nothing was heard"), kNatural,
         [](ShotEnvironment& env) {
             DemoEntries::nothingHeard(env.view().modelContext, env.clock().wallNow(),
                                       env.transcriptionState().recordingsDirectory());
             return trayPopupIn(env, RecordingState::idle);
         },
         std::nullopt, soundsKnown},
        {QStringLiteral("tray-popup-no-words"),
         QStringLiteral("The tray popup after a dictation whose speech the model found no words in"), kNatural,
         [](ShotEnvironment& env) {
             DemoEntries::noWords(env.view().modelContext, env.clock().wallNow(),
                                  env.transcriptionState().recordingsDirectory());
             return trayPopupIn(env, RecordingState::idle);
         },
         std::nullopt, soundsKnown},
        {QStringLiteral("tray-popup-not-saved"),
         QStringLiteral("The tray popup with the newest dictation, which the full disk kept out of the store"),
         kNatural,
         [](ShotEnvironment& env) {
             aDictationNotSaved(env);
             return trayPopupIn(env, RecordingState::idle);
         }},
        {QStringLiteral("tray-popup-empty"), QStringLiteral("The tray popup with an empty history"), kNatural,
         [](ShotEnvironment& env) { return trayPopupIn(env, RecordingState::idle); }, 0},
        {QStringLiteral("feedback"), QStringLiteral("The feedback form, empty, the message box focused"), kNatural,
         [](ShotEnvironment& env) -> QWidget* {
             auto* form = new FeedbackPopover(nullptr, env.view().clock);
             form->messageEditor()->setFocus();  // as the popup opens
             return form;
         }},
        {QStringLiteral("feedback-editing"), QStringLiteral("The feedback form with an e-mail address typed"), kNatural,
         [](ShotEnvironment& env) { return UpdateShots::feedbackForm(env, UpdateShots::FeedbackState::editing); }},
        {QStringLiteral("feedback-sending"), QStringLiteral("The feedback form while it sends"), kNatural,
         [](ShotEnvironment& env) { return UpdateShots::feedbackForm(env, UpdateShots::FeedbackState::sending); }},
        {QStringLiteral("feedback-thanks"), QStringLiteral("The feedback form thanking for the feedback"), kNatural,
         [](ShotEnvironment& env) { return UpdateShots::feedbackForm(env, UpdateShots::FeedbackState::thanks); }},
        {QStringLiteral("feedback-refused"), QStringLiteral("The feedback form after a refused send, the text kept"),
         kNatural,
         [](ShotEnvironment& env) { return UpdateShots::feedbackForm(env, UpdateShots::FeedbackState::refused); }},
        {QStringLiteral("about"), QStringLiteral("The About pane with every link"), QSize(640, 900),
         [](ShotEnvironment& env) { return UpdateShots::aboutPane(env, true); }},
        {QStringLiteral("about-build"), QStringLiteral("The About pane with the links this build has addresses for"),
         QSize(640, 820), [](ShotEnvironment& env) { return UpdateShots::aboutPane(env, false); }},
        {QStringLiteral("update-found"), QStringLiteral("The updater's window offering a release with its notes"),
         kNatural, [](ShotEnvironment&) { return UpdateShots::updateWindow(UpdateShots::UpdateWindowState::found); }},
        {QStringLiteral("update-found-elsewhere"),
         QStringLiteral("The updater's window offering the download page to a copy that cannot update itself"),
         kNatural,
         [](ShotEnvironment&) { return UpdateShots::updateWindow(UpdateShots::UpdateWindowState::foundElsewhere); }},
        {QStringLiteral("update-downloading"), QStringLiteral("The updater's window while the release downloads"),
         kNatural,
         [](ShotEnvironment&) { return UpdateShots::updateWindow(UpdateShots::UpdateWindowState::downloading); }},
        {QStringLiteral("update-ready"), QStringLiteral("The updater's window once the release is ready to install"),
         kNatural, [](ShotEnvironment&) { return UpdateShots::updateWindow(UpdateShots::UpdateWindowState::ready); }},
        {QStringLiteral("update-failed"), QStringLiteral("The updater's window after a refused download"), kNatural,
         [](ShotEnvironment&) { return UpdateShots::updateWindow(UpdateShots::UpdateWindowState::failed); }},
        {QStringLiteral("update-controls"),
         QStringLiteral("The version badge in every update state, the update button and the update banner"),
         QSize(440, 440), [](ShotEnvironment& env) { return UpdateShots::updateControls(env); }},
        // The recording indicators and toasts, every state of each in one picture.
        {QStringLiteral("floating-recorder"),
         QStringLiteral("The floating recorder: recording into an app, warming up, transcribing, at rest"),
         QSize(200, 200), [](ShotEnvironment& env) { return IndicatorShots::floatingRecorder(env); }},
        {QStringLiteral("notch-strip"), QStringLiteral("The notch strip: recording, hovered, transcribing"),
         QSize(420, 160), [](ShotEnvironment& env) { return IndicatorShots::notchStrip(env); }},
        {QStringLiteral("toasts"), QStringLiteral("The toasts: information, success, warning over two lines, error"),
         QSize(480, 380), [](ShotEnvironment&) { return IndicatorShots::toasts(); }},
        {QStringLiteral("toasts-longest"),
         QStringLiteral("The longest toasts, whole: a failed start naming a long folder path, the full disk, the "
                        "clipboard"),
         QSize(560, 560), [](ShotEnvironment&) { return IndicatorShots::longestToasts(); }},
        {QStringLiteral("correction-question"),
         QStringLiteral("The yes/no question about learned corrections: one, two and three corrections"), QSize(600, 170),
         [](ShotEnvironment&) { return IndicatorShots::correctionQuestion(); }},
        {QStringLiteral("tray-image"),
         QStringLiteral("The tray image in 22, 24 and 32 pixel slots on light and dark panels, in every state"),
         QSize(650, 212), [](ShotEnvironment&) { return IndicatorShots::trayImage(); }},
        {QStringLiteral("settings-polish-off"), QStringLiteral("The polish settings of a fresh installation"),
         kNatural, [](ShotEnvironment& env) { return polishSectionIn(env, PolishShot::off); }},
        {QStringLiteral("settings-polish-server"),
         QStringLiteral("The polish settings with LM Studio serving chat models"), kNatural,
         [](ShotEnvironment& env) { return polishSectionIn(env, PolishShot::serverWithModels); }, std::nullopt,
         polishSectionReady},
        {QStringLiteral("settings-polish-no-server"),
         QStringLiteral("The polish settings with polish on and no local server found"), kNatural,
         [](ShotEnvironment& env) { return polishSectionIn(env, PolishShot::noServer); }, std::nullopt,
         polishSectionReady},
        // What a history or a disk that fails at start or mid-dictation makes the app say.
        {QStringLiteral("history-notice-damaged"),
         QStringLiteral("The notice of a damaged history kept aside, with what came back"), kNatural,
         [](ShotEnvironment&) { return StoreNoticeShots::damagedNotice(); }},
        {QStringLiteral("history-notice-locked"),
         QStringLiteral("The notice of a history another program holds locked, kept in memory for the run"),
         kNatural, [](ShotEnvironment&) { return StoreNoticeShots::lockedNotice(); }},
        {QStringLiteral("settings-notice"),
         QStringLiteral("The notice of a settings file that could not be read, kept aside, before the wizard"), kNatural,
         [](ShotEnvironment&) { return StoreNoticeShots::settingsNotice(); }},
        {QStringLiteral("dictionary-import-notice"),
         QStringLiteral("The Dictionary's notice of what an import added"), kNatural,
         [](ShotEnvironment&) -> QWidget* {
             DictionaryImport::Outcome outcome;
             outcome.added = 12;
             outcome.skipped = 3;
             return ConfirmationSheet::notice(nullptr, QStringLiteral("Import/Export"),
                                              DictionaryImport::completionMessage(outcome) + QStringLiteral("\n\n") +
                                                  WordReplacementView::importDetail(QStringLiteral("terms.json"), true));
         }},
        {QStringLiteral("history-and-disk-toasts"),
         QStringLiteral("The toasts of a start in the tray with a damaged or a locked history, and of a full disk"),
         QSize(460, 340), [](ShotEnvironment&) { return StoreNoticeShots::toasts(); }},
        {QStringLiteral("app-profiles"), QStringLiteral("Per-app profiles: three rows, all closed"), QSize(520, 200),
         [](ShotEnvironment& env) { return appProfilesIn(env, false); }},
        {QStringLiteral("app-profiles-expanded"), QStringLiteral("Per-app profiles: the first row open on its editor"),
         QSize(520, 420), [](ShotEnvironment& env) { return appProfilesIn(env, true); }},
        {QStringLiteral("onboarding-welcome"), QStringLiteral("First-run wizard: the welcome step with its demo"),
         kWindow, [](ShotEnvironment& env) { return OnboardingShots::wizard(env, 0); },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-microphone"), QStringLiteral("First-run wizard: the microphone found"), kWindow,
         [](ShotEnvironment& env) { return OnboardingShots::wizard(env, 1); }, std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-microphone-missing"),
         QStringLiteral("First-run wizard: no microphone, the way to the sound settings"), kWindow,
         [](ShotEnvironment& env) { return OnboardingShots::wizard(env, 1, OnboardingShots::Desktop::noMicrophone); },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-microphone-no-server"),
         QStringLiteral("First-run wizard: no sound server answers, what to start"), kWindow,
         [](ShotEnvironment& env) { return OnboardingShots::wizard(env, 1, OnboardingShots::Desktop::noSoundServer); },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-accessibility"),
         QStringLiteral("First-run wizard: the accessibility service off, with its button"), kWindow,
         [](ShotEnvironment& env) {
             return OnboardingShots::wizard(env, 2, OnboardingShots::Desktop::accessibilityOff);
         },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-accessibility-unreachable"),
         QStringLiteral("First-run wizard: no XTEST and no accessibility service, Continue open"), kWindow,
         [](ShotEnvironment& env) { return OnboardingShots::wizard(env, 2, OnboardingShots::Desktop::cannotReach); },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-accessibility-typing"),
         QStringLiteral("First-run wizard: a Wayland desktop that must allow typing, with its button"), kWindow,
         [](ShotEnvironment& env) {
             return OnboardingShots::wizard(env, 2, OnboardingShots::Desktop::typingConsent);
         },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-accessibility-clipboard"),
         QStringLiteral("First-run wizard: a Wayland desktop that lets no program type, Continue open"), kWindow,
         [](ShotEnvironment& env) {
             return OnboardingShots::wizard(env, 2, OnboardingShots::Desktop::clipboardOnly);
         },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-key"), QStringLiteral("First-run wizard: the recording key"), kWindow,
         [](ShotEnvironment& env) { return OnboardingShots::wizard(env, 3); }, std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-key-custom"),
         QStringLiteral("First-run wizard: Custom just chosen for the recording key, its recorder listening"),
         kWindow, [](ShotEnvironment& env) { return OnboardingShots::customKeyChosen(env); },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-key-unoffered"),
         QStringLiteral("First-run wizard: a stored recording key the menu does not offer (Left Alt)"), kWindow,
         [](ShotEnvironment& env) {
             env.hotkeyManager().setSelectedHotkey1(HotkeyOption::leftOption);
             return OnboardingShots::wizard(env, 3);
         },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-key-desktop-shortcut"),
         QStringLiteral("First-run wizard: the recording key bound by a Wayland desktop's shortcut portal"), kWindow,
         [](ShotEnvironment& env) { return OnboardingShots::keyStepOnWayland(env, OnboardingShots::KeyRoute::desktopShortcut); }, std::nullopt,
         OnboardingShots::arrived},
        {QStringLiteral("onboarding-key-commands"),
         QStringLiteral("First-run wizard: the recording key on sway, bound to Quelvox's commands"), kWindow,
         [](ShotEnvironment& env) { return OnboardingShots::keyStepOnWayland(env, OnboardingShots::KeyRoute::swayCommands); }, std::nullopt,
         OnboardingShots::arrived},
        {QStringLiteral("onboarding-key-plasma-combination"),
         QStringLiteral("First-run wizard: Plasma, which cannot bind a lone modifier, bound Ctrl+Alt+D"), kWindow,
         [](ShotEnvironment& env) {
             return OnboardingShots::keyStepOnWayland(env, OnboardingShots::KeyRoute::plasmaCombination);
         },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-key-plasma-unbound"),
         QStringLiteral("First-run wizard: Plasma bound no key, Quelvox's command in its shortcut settings"), kWindow,
         [](ShotEnvironment& env) {
             return OnboardingShots::keyStepOnWayland(env, OnboardingShots::KeyRoute::plasmaUnbound);
         },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-key-gnome-toggle"),
         QStringLiteral("First-run wizard: GNOME without the shortcut portal: a custom shortcut runs the toggle"),
         kWindow,
         [](ShotEnvironment& env) {
             return OnboardingShots::keyStepOnWayland(env, OnboardingShots::KeyRoute::gnomeCommands);
         },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-indicators"), QStringLiteral("First-run wizard: the recording indicators"),
         kWindow, [](ShotEnvironment& env) { return OnboardingShots::wizard(env, 4); },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-model"),
         QStringLiteral("First-run wizard: the model step after a cancelled download, Download leading"), kWindow,
         [](ShotEnvironment& env) {
             return OnboardingShots::wizard(env, 5, OnboardingShots::Desktop::granted,
                                            OnboardingShots::ModelState::cancelled);
         },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-model-downloading"),
         QStringLiteral("First-run wizard: the default model downloading"), kWindow,
         [](ShotEnvironment& env) {
             return OnboardingShots::wizard(env, 5, OnboardingShots::Desktop::granted,
                                            OnboardingShots::ModelState::downloading);
         },
         std::nullopt,
         [](QWidget* widget) {
             return OnboardingShots::arrived(widget) &&
                    static_cast<OnboardingView*>(widget)->model().installer().progress() >= 0.4;
         }},
        {QStringLiteral("onboarding-model-ready"), QStringLiteral("First-run wizard: the default model on disk"),
         kWindow,
         [](ShotEnvironment& env) {
             return OnboardingShots::wizard(env, 5, OnboardingShots::Desktop::granted,
                                            OnboardingShots::ModelState::onDisk);
         },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-model-failed"), QStringLiteral("First-run wizard: the model download failed"),
         kWindow,
         [](ShotEnvironment& env) {
             return OnboardingShots::wizard(env, 5, OnboardingShots::Desktop::granted,
                                            OnboardingShots::ModelState::failed);
         },
         std::nullopt, OnboardingShots::arrivedAfterFailure},
        {QStringLiteral("onboarding-failed-corner"),
         QStringLiteral("First-run wizard: the recording key step, the failed download beside Back, with Retry"),
         kWindow,
         [](ShotEnvironment& env) {
             return OnboardingShots::wizard(env, 3, OnboardingShots::Desktop::granted,
                                            OnboardingShots::ModelState::failed);
         },
         std::nullopt, OnboardingShots::arrivedAfterFailure},
        {QStringLiteral("onboarding-failed-corner-later"),
         QStringLiteral("First-run wizard: the packs step after a failed download, Retry and the way back to the "
                        "model step's choices"),
         kWindow,
         [](ShotEnvironment& env) {
             return OnboardingShots::wizard(env, 6, OnboardingShots::Desktop::granted,
                                            OnboardingShots::ModelState::failed);
         },
         std::nullopt, OnboardingShots::arrivedAfterFailure},
        {QStringLiteral("onboarding-try-it-no-model"),
         QStringLiteral("First-run wizard: the recording key pressed with no model, the ways to one"), kWindow,
         [](ShotEnvironment& env) { return OnboardingShots::tryItWithoutModel(env); }, std::nullopt,
         OnboardingShots::arrivedAfterFailure},
        {QStringLiteral("onboarding-try-it-no-microphone"),
         QStringLiteral("First-run wizard: the last step with the model there and no microphone, what to fix"),
         kWindow,
         [](ShotEnvironment& env) { return OnboardingShots::wizard(env, 8, OnboardingShots::Desktop::noMicrophone); },
         std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-packs"), QStringLiteral("First-run wizard: the dictionary packs, two ticked"),
         kWindow, [](ShotEnvironment& env) { return OnboardingShots::packsChosen(env); }, std::nullopt,
         OnboardingShots::arrived},
        {QStringLiteral("onboarding-shortcuts"), QStringLiteral("First-run wizard: the voice shortcuts"), kWindow,
         [](ShotEnvironment& env) { return OnboardingShots::wizard(env, 7); }, std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-try-it"), QStringLiteral("First-run wizard: the first dictation"), kWindow,
         [](ShotEnvironment& env) { return OnboardingShots::wizard(env, 8); }, std::nullopt, OnboardingShots::arrived},
        {QStringLiteral("onboarding-try-it-heard-nothing"),
         QStringLiteral("First-run wizard: the last step after a dictation in which nothing was heard"), kWindow,
         [](ShotEnvironment& env) { return OnboardingShots::tryItWithoutWords(env, false); }, std::nullopt,
         [](QWidget* wizard) { return OnboardingShots::arrived(wizard) && soundsKnown(wizard); }},
        {QStringLiteral("onboarding-try-it-no-words"),
         QStringLiteral("First-run wizard: the last step after a dictation whose speech the model found no words in"),
         kWindow, [](ShotEnvironment& env) { return OnboardingShots::tryItWithoutWords(env, true); }, std::nullopt,
         [](QWidget* wizard) { return OnboardingShots::arrived(wizard) && soundsKnown(wizard); }},
}
;
return targets;
}
