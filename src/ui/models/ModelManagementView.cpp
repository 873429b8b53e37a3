#include "ui/models/ModelManagementView.h"

#include "controller/TranscriptionState.h"
#include "core/NotificationManager.h"
#include "platform/base/UserDefaults.h"
#include "recognition/SpeechAnalyzer.h"
#include "recognition/TranscriptionPerformanceGuard.h"
#include "ui/common/Appearance.h"
#include "ui/common/DesktopMotion.h"
#include "ui/common/Divider.h"
#include "ui/common/FileDialogFolder.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/models/AutoSwitchNotice.h"
#include "ui/models/ModelButton.h"
#include "ui/models/ModelCard.h"
#include "ui/models/ModelInfoBar.h"
#include "ui/models/ModelPageFigures.h"
#include "ui/models/SectionHeader.h"
#include "ui/models/SystemSpeechBanner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMargin = 20;

bool engineInstalled() {
    return !SpeechAnalyzer::shared().installedLocales().isEmpty();
}

QStringList engineLocales() {
    return SpeechAnalyzer::shared().installedLocales();
}

ModelActions::ImportResult chooseWithDialog(QWidget* parent) {
    using Purpose = FileDialogFolder::Purpose;
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Import Model"),
                                                      FileDialogFolder::startFor(Purpose::modelImport));
    if (path.isEmpty()) {
        return {};
    }
    FileDialogFolder::remember(Purpose::modelImport, path);
    return {{path}, std::nullopt};
}

// A plain column inside the scroll area: cards paint their plates and shadows on it.
QWidget* plainColumn(QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setAutoFillBackground(false);
    return widget;
}

// Takes a widget off the page. Deleted later, not now: the click that led here may be one of its own.
void discard(QWidget* widget) {
    if (widget) {
        widget->hide();
        widget->deleteLater();
    }
}

}  // namespace

ModelManagementView::ModelManagementView(const ViewEnvironment& environment, QWidget* parent)
    : ModelManagementView(environment, Options(), parent) {}

ModelManagementView::ModelManagementView(const ViewEnvironment& environment, Options options, QWidget* parent)
    : QWidget(parent),
      m_environment(environment),
      m_options(std::move(options)),
      m_system(m_options.system ? *m_options.system : SystemCapabilities::current()),
      m_selectedLanguage(environment.defaults.string(selectedLanguageKey, QStringLiteral("en"))) {
    if (!m_options.systemSpeechInstalled) {
        m_options.systemSpeechInstalled = engineInstalled;
    }
    if (!m_options.systemSpeechLocales) {
        m_options.systemSpeechLocales = engineLocales;
    }
    if (!m_options.chooseImportFile) {
        m_options.chooseImportFile = chooseWithDialog;
    }
    setObjectName(QStringLiteral("ModelManagementView"));

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildHeader());

    m_infoBar = new ModelInfoBar(m_system, this);
    auto* barRow = new QVBoxLayout();
    barRow->setContentsMargins(kMargin, 0, kMargin, 12);
    barRow->setSpacing(6);
    barRow->addWidget(m_infoBar);
    // Said under the bar, where the picker is: why the language choice is as short as it is.
    m_languageNote = new TextLabel(QString(), TextStyle::footnote, QVColors::Tone::secondary, this);
    m_languageNote->setWordWrap(true);
    m_languageNote->setObjectName(QStringLiteral("languageNote"));
    m_languageNote->hide();
    barRow->addWidget(m_languageNote);
    page->addLayout(barRow);
    connect(m_infoBar, &ModelInfoBar::languagePicked, this, &ModelManagementView::pickLanguage);

    page->addWidget(new Divider(Qt::Horizontal, this));

    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("modelsScrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = plainColumn(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(24);
    m_noticeSlot = new QVBoxLayout();
    m_noticeSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_noticeSlot);
    auto* systemBox = plainColumn(content);
    m_systemSection = new QVBoxLayout(systemBox);
    m_systemSection->setContentsMargins(0, 0, 0, 0);
    m_systemSection->setSpacing(12);
    column->addWidget(systemBox);
    auto* localBox = plainColumn(content);
    m_localSection = new QVBoxLayout(localBox);
    m_localSection->setContentsMargins(0, 0, 0, 0);
    m_localSection->setSpacing(12);
    column->addWidget(localBox);
    column->addStretch(1);
    scroll->setWidget(content);
    page->addWidget(scroll, 1);

    page->addWidget(new Divider(Qt::Horizontal, this));
    page->addWidget(buildBottomBar());

    TranscriptionState& state = m_environment.transcriptionState;
    // Each change brings the cards up to date once, after the notice whose model they read.
    connect(&state, &TranscriptionState::allAvailableModelsChanged, this, [this] {
        refreshNotice();
        rebuildSections();
    });
    connect(&state, &TranscriptionState::downloadProgressChanged, this, &ModelManagementView::refreshCards);
    connect(&state, &TranscriptionState::runningDownloadsChanged, this, &ModelManagementView::refreshCards);
    connect(&state, &TranscriptionState::modelFailuresChanged, this, &ModelManagementView::refreshCards);
    connect(&state, &TranscriptionState::partialDownloadsChanged, this, &ModelManagementView::refreshCards);
    const auto refreshAll = [this] {
        refreshInfoBar();
        refreshNotice();
        refreshCards();
    };
    connect(&state, &TranscriptionState::availableModelsChanged, this, refreshAll);
    connect(&state, &TranscriptionState::currentTranscriptionModelChanged, this, refreshAll);
    connect(&m_environment.defaults, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if ((key == PerformanceGuardKeys::previousModelName || key == PerformanceGuardKeys::switchElapsedSeconds ||
             key == PerformanceGuardKeys::switchDate) &&
            refreshNotice()) {
            refreshCards();
        }
    });

    // What this page says itself, a toast does not say again over it.
    state.notes().addPlaceOfFailures(this, [this](const NoteSubject& subject) { return showsOnScreen(subject); });

    refreshInfoBar();
    refreshNotice();
    rebuildSections();
}

bool ModelManagementView::showsOnScreen(const NoteSubject& subject) const {
    if (!DesktopMotion::isSeen(this)) {
        return false;
    }
    switch (subject.topic) {
    case NoteSubject::Topic::modelFile: {
        const ModelCard* card = cardFor(subject.model);
        return card != nullptr && DesktopMotion::isSeen(card) && !card->failureText().isEmpty();
    }
    case NoteSubject::Topic::modelImport:
        return DesktopMotion::isSeen(m_importFailure);
    case NoteSubject::Topic::missingModel:
        // The page where a model is got, with the one in use (none) at its top: a toast pointing the user
        // here would point at the page they are on.
        return true;
    case NoteSubject::Topic::none:
    case NoteSubject::Topic::feedback:
        break;
    }
    return false;
}

QWidget* ModelManagementView::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(kMargin, kMargin, kMargin, 10);
    row->setSpacing(6);
    auto* symbol = new SymbolView(QStringLiteral("cpu.fill"), 15, header);
    row->addWidget(symbol);
    auto* title = new TextLabel(QStringLiteral("AI Models"), TextStyle::title3, QVColors::Tone::primary, header);
    title->setTextStyle(TextStyle::title3, QFont::DemiBold);
    row->addWidget(title);
    row->addStretch(1);
    return header;
}

QWidget* ModelManagementView::buildBottomBar() {
    auto* bar = new QWidget(this);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(kMargin, 10, kMargin, 10);
    column->setSpacing(8);
    // A failed import says why above the button that started it.
    m_importFailure = new TextLabel(QString(), TextStyle::footnote, QVColors::Tone::primary, bar);
    m_importFailure->setObjectName(QStringLiteral("importFailure"));
    m_importFailure->setWordWrap(true);
    m_importFailure->setAlignment(Qt::AlignHCenter);
    m_importFailure->setColour(QVColors::hue(QVColors::Hue::red, palette()));
    m_importFailure->hide();
    column->addWidget(m_importFailure);
    auto* row = new QHBoxLayout();
    column->addLayout(row);
    row->addStretch(1);
    m_importButton = new ModelButton(QStringLiteral("Import Model"), QStringLiteral("square.and.arrow.down"),
                                     TextStyles::systemFont(13), ModelButton::Style::bordered, std::nullopt, bar);
    m_importButton->setToolTip(QStringLiteral("Import a local .bin whisper model file"));
    connect(m_importButton, &QPushButton::clicked, this, &ModelManagementView::importModel);
    row->addWidget(m_importButton);
    row->addStretch(1);
    return bar;
}

void ModelManagementView::refreshInfoBar() {
    const TranscriptionState& state = m_environment.transcriptionState;
    const std::optional<TranscriptionModel>& current = state.currentTranscriptionModel();
    const QStringList locales = m_options.systemSpeechLocales();
    const QList<ModelPageFigures::Language> languages = ModelPageFigures::availableLanguages(current, locales);
    m_infoBar->showState(
        current, ModelPageFigures::readiness(current, state.availableModels(), m_options.systemSpeechInstalled()),
        languages, ModelPageFigures::shownLanguage(m_selectedLanguage, languages, current, locales));
    const QString note = ModelPageFigures::languageNote(current, languages);
    m_languageNote->setText(note);
    m_languageNote->setVisible(!note.isEmpty());
}

void ModelManagementView::pickLanguage(const QString& code) {
    m_selectedLanguage = code;
    m_environment.defaults.setString(selectedLanguageKey, code);
    refreshCards();  // the system speech card says whether it would dictate in it
}

void ModelManagementView::importModel() {
    showImportFailure(QString());
    const ModelActions::ImportResult result = m_options.chooseImportFile(this);
    const QPointer<ModelManagementView> page(this);
    ModelActions::import(m_environment.transcriptionState, result,
                         {.failed =
                              [page](const QString& sentence) {
                                  if (page) {
                                      page->showImportFailure(sentence);
                                  }
                              },
                          .imported =
                              [page](const QString& modelName, const QString& fileName) {
                                  if (page) {
                                      page->showImported(modelName, fileName);
                                  }
                              }});
}

void ModelManagementView::showImported(const QString& modelName, const QString& fileName) {
    m_imported = {modelName, fileName};
    refreshCards();
    ModelCard* card = cardFor(modelName);
    if (card == nullptr) {
        return;
    }
    // The card may have come just now, at the end of the list: laid out first, so that it can be scrolled to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_scroll->ensureWidgetVisible(card, 0, 0);
    // Its Select is what the user came for: Return or Space takes it.
    if (ModelButton* select = card->selectButton()) {
        select->setFocus(Qt::TabFocusReason);
    }
}

void ModelManagementView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event) && m_importFailure != nullptr) {
        // A fixed hue, not a tone: worked out again in the new appearance.
        m_importFailure->setColour(QVColors::hue(QVColors::Hue::red, palette()));
    }
}

void ModelManagementView::showImportFailure(const QString& sentence) {
    m_importFailure->setText(sentence);
    m_importFailure->setVisible(!sentence.isEmpty());
}

QString ModelManagementView::importFailureText() const {
    return m_importFailure->isVisibleTo(this) ? m_importFailure->text() : QString();
}

QString ModelManagementView::languageNoteText() const {
    return m_languageNote->isVisibleTo(this) ? m_languageNote->text() : QString();
}

void ModelManagementView::rebuildSections() {
    // The cards are made anew. One that goes with the keyboard's focus would hand it down the chain, card
    // by card, and wherever it ended (another card's Delete) it would not be where the user was: the page
    // holds it meanwhile, and then the new card of the same model takes it, or the one now in its place
    // when the model is gone (a deleted import).
    const QList<ModelCard*> before = allCards();
    const QWidget* focused = window()->focusWidget();
    const auto holder = std::find_if(before.cbegin(), before.cend(), [focused](const ModelCard* card) {
        return focused != nullptr && (card == focused || card->isAncestorOf(focused));
    });
    const bool hadFocus = holder != before.cend();
    if (hadFocus) {
        setFocus(Qt::OtherFocusReason);
    }
    const QString focusedModel = hadFocus ? (*holder)->modelName() : QString();
    const qsizetype focusedPlace = holder - before.cbegin();
    rebuildSystemSection();
    rebuildLocalSection();
    refreshCards();
    if (!hadFocus) {
        return;
    }
    const QList<ModelCard*> after = allCards();
    ModelCard* card = cardFor(focusedModel);
    if (card == nullptr && !after.isEmpty()) {
        card = after.at(std::min(focusedPlace, after.size() - 1));
    }
    if (card != nullptr) {
        card->setFocus(Qt::OtherFocusReason);
    }
}

QList<ModelCard*> ModelManagementView::allCards() const {
    QList<ModelCard*> cards = m_localCards;
    if (m_systemCard != nullptr) {
        cards.prepend(m_systemCard);
    }
    return cards;
}

void ModelManagementView::rebuildSystemSection() {
    TranscriptionState& state = m_environment.transcriptionState;
    const bool installed = m_options.systemSpeechInstalled();
    if (!m_systemHeader) {
        m_systemHeader = new SectionHeader(QString(), QString(), QString(), ModelPageColor::green);
        m_systemSection->addWidget(m_systemHeader);
    }
    if (installed) {
        // Not "accurate": the engine here (pocketsphinx) is well behind the whisper models.
        m_systemHeader->setHeader(QStringLiteral("System Speech"),
                                  QStringLiteral("Native Linux transcription \u2014 fast, offline, no download"),
                                  QStringLiteral("Available"), ModelPageColor::green);
    } else {
        m_systemHeader->setHeader(QStringLiteral("System Speech"),
                                  QStringLiteral("Requires the pocketsphinx-en-us package"),
                                  QStringLiteral("Not Installed"), ModelPageColor::orange);
    }
    discard(m_systemCard);
    discard(m_banner);
    m_systemCard = nullptr;
    m_banner = nullptr;
    if (!installed) {
        m_banner = new SystemSpeechBanner();
        m_systemSection->addWidget(m_banner);
        m_banner->show();
        return;
    }
    for (const TranscriptionModel& model : state.allAvailableModels()) {
        if (!model.asNativeAppleModel()) {
            continue;
        }
        const QString name = model.name();
        ModelCard::Actions actions;
        actions.onSelect = [this, model] { ModelActions::select(m_environment.transcriptionState, model); };
        actions.onHover = [this, name](bool hovered) { setHoveredModel(name, hovered); };
        ModelCardContent::Inputs inputs{.model = model, .isDownloaded = true};
        m_systemCard = new ModelCard(inputs, std::move(actions), false);
        m_systemSection->addWidget(m_systemCard);
        m_systemCard->show();
        break;  // the catalogue has one system engine
    }
}

void ModelManagementView::rebuildLocalSection() {
    TranscriptionState& state = m_environment.transcriptionState;
    if (!m_localHeader) {
        m_localHeader = new SectionHeader(QStringLiteral("Local Whisper Models"),
                                          QStringLiteral("Offline whisper.cpp models for transcription"),
                                          QStringLiteral("Whisper"), ModelPageColor::blue);
        // True of every model of the section alike: said once, above the cards.
        m_localHeader->setNote(
            QStringLiteral("clock.badge.exclamationmark"),
            QStringLiteral("First transcription may take 10+ seconds while the model loads into memory"),
            ModelPageColor::orange);
        m_localSection->addWidget(m_localHeader);
    }
    for (ModelCard* card : std::as_const(m_localCards)) {
        discard(card);
    }
    m_localCards.clear();
    for (const LocalModel& model : ModelPageFigures::localModels(state.allAvailableModels())) {
        addLocalCard(model);
    }
    // Model files of other names (imported, or put into the folder by hand) after the catalogue's.
    for (const TranscriptionModel& model : state.allAvailableModels()) {
        if (model.asImportedLocalModel()) {
            addLocalCard(model);
        }
    }
}

void ModelManagementView::addLocalCard(const TranscriptionModel& model) {
    TranscriptionState& state = m_environment.transcriptionState;
    ModelCard::Actions actions;
    if (const LocalModel* catalogued = model.asLocalModel()) {
        const LocalModel entry = *catalogued;
        actions.onDownload = [this, entry] { ModelActions::download(m_environment.transcriptionState, entry); };
        actions.onCancelDownload = [this, entry] {
            ModelActions::cancelDownload(m_environment.transcriptionState, entry);
        };
        actions.onDiscard = [this, entry] {
            ModelActions::discardPartialDownload(m_environment.transcriptionState, entry);
        };
    }
    actions.onDelete = [this, model] { ModelActions::remove(m_environment.transcriptionState, model); };
    actions.onSelect = [this, model] { ModelActions::select(m_environment.transcriptionState, model); };
    actions.onShowInFileManager = [this, model] { ModelActions::reveal(m_environment.transcriptionState, model); };
    const QString name = model.name();
    actions.onHover = [this, name](bool hovered) { setHoveredModel(name, hovered); };
    auto* card =
        new ModelCard(ModelCardContent::Inputs{.model = model}, std::move(actions), state.hasEncoderDownload(name));
    m_localSection->addWidget(card);
    card->show();
    m_localCards.append(card);
}

void ModelManagementView::refreshCards() {
    TranscriptionState& state = m_environment.transcriptionState;
    const QMap<QString, double>& progress = state.downloadProgress();
    const std::optional<TranscriptionModel>& current = state.currentTranscriptionModel();
    const QHash<QString, ModelRanking> rankings =
        ModelPageFigures::withOneRecommendation(m_system.rankings(state.allAvailableModels()));

    if (m_systemCard) {
        ModelCardContent::Inputs inputs = m_systemCard->inputs();
        inputs.isCurrentModel = ModelPageFigures::isCurrentModel(inputs.model.name(), current);
        inputs.isHovered = m_hoveredModel == inputs.model.name();
        inputs.languageWarning =
            ModelPageFigures::systemSpeechLanguageWarning(m_selectedLanguage, m_options.systemSpeechLocales());
        m_systemCard->setInputs(inputs, progress);
    }
    // The cards keep their models (a change of the list rebuilds them); only the states change here.
    for (ModelCard* card : m_localCards) {
        const QString name = card->modelName();
        ModelCardContent::Inputs inputs = card->inputs();
        inputs.isCurrentModel = ModelPageFigures::isCurrentModel(name, current);
        inputs.isDownloaded = ModelPageFigures::isDownloaded(name, state.availableModels());
        inputs.isDownloading = ModelPageFigures::isDownloading(name, progress, state.runningDownloads());
        inputs.isHovered = m_hoveredModel == name;
        inputs.ranking = rankings.contains(name) ? std::optional<ModelRanking>(rankings.value(name)) : std::nullopt;
        inputs.canDownload = inputs.model.asLocalModel() != nullptr;
        inputs.canDelete = true;
        inputs.canShowInFileManager = true;
        inputs.totalRAMGB = m_system.totalRAMGB;
        inputs.failure = state.modelFailures().value(name);
        inputs.partialBytes = state.partialDownloads().value(name, 0);
        inputs.namedBySwitchNotice = m_notice != nullptr && m_noticeModelName == name;
        inputs.importedFrom = m_imported.modelName == name ? m_imported.fileName : QString();
        card->setInputs(inputs, progress);
    }
}

void ModelManagementView::setHoveredModel(const QString& name, bool hovered) {
    if (hovered) {
        m_hoveredModel = name;
    } else {
        m_hoveredModel.reset();
    }
    refreshCards();
}

bool ModelManagementView::refreshNotice() {
    TranscriptionState& state = m_environment.transcriptionState;
    UserDefaults& defaults = m_environment.defaults;
    const std::optional<QString> storedName =
        defaults.contains(PerformanceGuardKeys::previousModelName)
            ? std::optional<QString>(defaults.string(PerformanceGuardKeys::previousModelName))
            : std::nullopt;
    const std::optional<TranscriptionModel> previous = ModelPageFigures::autoSwitchedFromModel(
        storedName, state.allAvailableModels(), state.currentTranscriptionModel());
    QString message;
    // A whisper model deleted since the switch cannot be switched back to: the notice says to download it.
    const bool onDisk = previous && (previous->asLocalModel() == nullptr ||
                                     ModelPageFigures::isDownloaded(previous->name(), state.availableModels()));
    if (previous) {
        message = ModelPageFigures::autoSwitchMessage(
            previous->displayName(), defaults.doubleValue(PerformanceGuardKeys::switchElapsedSeconds, 0),
            defaults.date(PerformanceGuardKeys::switchDate));
        if (!onDisk) {
            message += u' ' + ModelPageFigures::autoSwitchDownloadNote(previous->displayName());
        }
    }
    const QString signature = previous ? previous->name() + QLatin1Char('\n') + message : QString();
    if (signature == m_noticeSignature && (m_notice != nullptr) == previous.has_value()) {
        return false;
    }
    m_noticeSignature = signature;
    discard(m_notice);
    m_notice = nullptr;
    m_noticeModelName = previous ? previous->name() : QString();
    if (!previous) {
        return true;
    }
    const TranscriptionModel model = *previous;
    std::function<void()> switchBack;
    if (onDisk) {
        switchBack = [this, model] { ModelActions::select(m_environment.transcriptionState, model); };
    }
    m_notice = new AutoSwitchNotice(model.displayName(), message, std::move(switchBack),
                                    [this] { ModelActions::keepSystemSpeech(m_environment.transcriptionState); });
    m_noticeSlot->addWidget(m_notice);
    m_notice->show();
    return true;
}

ModelCard* ModelManagementView::cardFor(const QString& name) const {
    if (m_systemCard && m_systemCard->modelName() == name) {
        return m_systemCard;
    }
    for (ModelCard* card : m_localCards) {
        if (card->modelName() == name) {
            return card;
        }
    }
    return nullptr;
}
