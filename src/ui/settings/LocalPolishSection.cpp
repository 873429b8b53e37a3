#include "ui/settings/LocalPolishSection.h"

#include "platform/base/SystemLanguageModel.h"
#include "polish/AppleFoundationPolish.h"
#include "ui/common/ActivityIndicator.h"
#include "ui/common/CapsuleBadge.h"
#include "ui/common/Card.h"
#include "ui/common/Divider.h"
#include "ui/common/LinkButton.h"
#include "ui/common/QVColors.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/common/Symbol.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/settings/PolishEngineRow.h"
#include "ui/settings/PolishSetupHelp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QToolButton>

#include <algorithm>
#include <iterator>
#include <QVBoxLayout>

namespace {

constexpr int kPolishSectionSpacing = 16;
constexpr int kCardPadding = 16;
constexpr int kGroupInset = 20;
constexpr int kLinksInset = 24;
constexpr int kPickerMaxWidth = 360;
constexpr int kEditorMinHeight = 90;
constexpr int kStatusSymbolSize = 12;

const QUrl kLMStudioSite(QStringLiteral("https://lmstudio.ai"));
const QUrl kOllamaSite(QStringLiteral("https://ollama.com"));

TextLabel* caption(const QString& text, QVColors::Tone tone = QVColors::Tone::secondary) {
    auto* label = new TextLabel(text, TextStyle::caption, tone);
    label->setWordWrap(true);
    return label;
}

// An on/off setting of the section: a check box like every other setting of the page.
QCheckBox* settingBox(const QString& title, TextStyle style, const char* name) {
    auto* box = new QCheckBox(title);
    box->setObjectName(QString::fromLatin1(name));
    TextStyles::apply(box, style);
    return box;
}

QWidget* insetBy(int inset, QWidget* content) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(inset, 0, 0, 0);
    layout->addWidget(content);
    return holder;
}

// The custom instructions' editor: a text box framed by the style, with its 3:1 edge and focus ring.
class InstructionsEditor : public QPlainTextEdit {
public:
    InstructionsEditor() {
        setMaximumWidth(TextStyles::scaled(kPickerMaxWidth));
        setMinimumHeight(kEditorMinHeight);
        TextStyles::apply(this, TextStyle::body);
        setTabChangesFocus(true);
        setViewportMargins(4, 4, 4, 4);
        // As tall as its minimum unless the page has room to spare: a taller default would take the height
        // the wrapped lines above it need.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    }

    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), kEditorMinHeight}; }
};

}  // namespace

LocalPolishSection::LocalPolishSection(PolishSettingsState::Sources sources, QWidget* parent)
    : QWidget(parent), m_state(new PolishSettingsState(std::move(sources), this)) {
    setObjectName(QStringLiteral("localPolish"));
    build();
    connect(m_state, &PolishSettingsState::changed, this, &LocalPolishSection::refresh);
    refresh();
}

LocalPolishSection::LocalPolishSection(const ViewEnvironment& environment, QWidget* parent)
    : LocalPolishSection(PolishSettingsState::Sources{environment.defaults, environment.clock,
                                                      LocalPolishService::shared(), SystemLanguageModel::system()},
                         parent) {}

LocalPolishSection::~LocalPolishSection() = default;

std::pair<QString, QString> LocalPolishSection::systemModelStatus(const SystemLanguageModel& model) {
    using Unavailability = AppleFoundationPolish::Unavailability;
    const auto reason = AppleFoundationPolish::unavailability(model);
    if (!reason) {
        return {QStringLiteral("Ready"), QString()};
    }
    switch (*reason) {
    case Unavailability::systemTooOld:
        // The status word says it all, and the way that works here is the row right below: a note
        // pointing to it would only say the same thing twice.
        return {QStringLiteral("Not available on Linux"), QString()};
    case Unavailability::deviceNotEligible:
        return {QStringLiteral("Not supported on this computer"),
                QStringLiteral("This computer's hardware can't run a built-in system model. Use LM Studio or Ollama "
                               "below.")};
    case Unavailability::appleIntelligenceNotEnabled:
        return {QStringLiteral("Turn on the system model"),
                QStringLiteral("Turn on the built-in system model in your system settings, then reopen this window.")};
    case Unavailability::modelNotReady:
        break;
    }
    return {QStringLiteral("Still preparing"),
            QStringLiteral("The system is still downloading its built-in model. This finishes on its own; try again "
                           "shortly.")};
}

void LocalPolishSection::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPolishSectionSpacing);
    layout->addWidget(buildHeader());

    auto* card = new Card;
    auto* inCard = new QVBoxLayout(card);
    inCard->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    inCard->setSpacing(kPolishSectionSpacing);

    auto* enableGroup = new QVBoxLayout;
    enableGroup->setSpacing(4);
    // The consent comes first: it is what unlocks the box below it.
    m_acknowledge =
        new QCheckBox(QStringLiteral("I understand this is experimental and my engine choice affects the results"));
    m_acknowledge->setObjectName(QStringLiteral("acknowledgeRisk"));
    TextStyles::apply(m_acknowledge, TextStyle::caption);
    connect(m_acknowledge, &QAbstractButton::clicked, this, [this](bool on) { m_state->setAcknowledgedRisk(on); });
    enableGroup->addWidget(m_acknowledge);
    enableGroup->addSpacing(kPolishSectionSpacing / 2);
    m_enable = new QCheckBox(QStringLiteral("Enable polish"));
    m_enable->setObjectName(QStringLiteral("enablePolish"));
    TextStyles::apply(m_enable, TextStyle::headline);
    connect(m_enable, &QAbstractButton::clicked, this,
            [this] { m_state->setPolishEnabled(m_enable->checkState() == Qt::Checked); });
    enableGroup->addWidget(m_enable, 0, Qt::AlignLeft);
    m_betaNote = caption(QString());
    m_betaNote->setObjectName(QStringLiteral("betaNote"));
    enableGroup->addWidget(insetBy(kGroupInset, m_betaNote));
    // Why the box cannot be ticked yet, while it cannot: a greyed-out control with no reason leaves the user
    // guessing.
    m_enableReason = caption(
        QStringLiteral("Tick the box above first to turn polish on; you choose its engine once it is on."));
    m_enableReason->setObjectName(QStringLiteral("enablePolishReason"));
    enableGroup->addWidget(insetBy(kGroupInset, m_enableReason));
    // Polish is on but nothing can polish yet: the box shows neither ticked nor empty, and says why.
    m_waiting = caption(QString(), QVColors::Tone::secondary);
    m_waiting->setObjectName(QStringLiteral("polishWaiting"));
    enableGroup->addWidget(insetBy(kGroupInset, m_waiting));
    inCard->addLayout(enableGroup);

    m_options = buildOptions();
    inCard->addWidget(m_options);

    // The card sits in a plain container with room around it for its shadow.
    auto* cardHolder = new QWidget;
    auto* holderLayout = new QVBoxLayout(cardHolder);
    holderLayout->setContentsMargins(0, 0, 0, 8);
    holderLayout->addWidget(card);
    layout->addWidget(cardHolder);
}

QWidget* LocalPolishSection::buildHeader() {
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* symbol = new SymbolView(QStringLiteral("wand.and.stars"), TextStyle::title3);
    auto* title = new TextLabel(QStringLiteral("Polish"));
    title->setTextStyle(TextStyle::title3, QFont::DemiBold);
    QFont badgeFont = TextStyles::font(TextStyle::caption);
    badgeFont.setBold(true);
    auto* badge = new CapsuleBadge(QStringLiteral("BETA"), QVColors::vivid(QVColors::Hue::yellow, palette()), Qt::black,
                                   badgeFont);
    titleRow->addWidget(symbol);
    titleRow->addWidget(title);
    titleRow->addWidget(badge, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addWidget(caption(QStringLiteral("Cleans up punctuation and filler before your text lands.")));
    return header;
}

QWidget* LocalPolishSection::buildOptions() {
    auto* options = new QWidget;
    options->setObjectName(QStringLiteral("polishOptions"));
    auto* inset = new QVBoxLayout(options);
    inset->setContentsMargins(kGroupInset, 0, 0, 0);
    inset->setSpacing(8);

    inset->addWidget(new TextLabel(QStringLiteral("Engine"), TextStyle::headline));

    m_systemRow = new PolishEngineRow(QStringLiteral("System model"),
                                      QStringLiteral("Uses a small AI model built into the system, where the system "
                                                     "provides one. Nothing to install or download, and your "
                                                     "dictation never leaves your computer."));
    m_systemRow->setObjectName(QStringLiteral("systemModelRow"));
    m_systemStatus = new TextLabel(QString(), TextStyle::caption);
    m_systemStatus->setObjectName(QStringLiteral("systemModelStatus"));
    m_systemRow->setTrailing(m_systemStatus);
    connect(m_systemRow, &QAbstractButton::clicked, this, [this] { m_state->chooseSystemModel(); });
    inset->addWidget(m_systemRow);

    m_serverRow = new PolishEngineRow(QStringLiteral("LM Studio / Ollama"),
                                      QStringLiteral("Advanced \u2014 run your own model locally. More control over "
                                                     "quality and style; needs a free app and a model download."));
    m_serverRow->setObjectName(QStringLiteral("serverRow"));
    auto* serverStatus = new QWidget;
    m_serverStatus = serverStatus;
    auto* serverStatusLayout = new QHBoxLayout(serverStatus);
    serverStatusLayout->setContentsMargins(0, 0, 0, 0);
    serverStatusLayout->setSpacing(4);
    m_serverStatusSymbol = new SymbolView(QStringLiteral("checkmark.circle.fill"), kStatusSymbolSize);
    m_serverStatusText = new TextLabel(QString(), TextStyle::caption);
    m_serverStatusText->setObjectName(QStringLiteral("serverBackendStatus"));
    serverStatusLayout->addWidget(m_serverStatusSymbol);
    serverStatusLayout->addWidget(m_serverStatusText);
    m_serverRow->setTrailing(serverStatus);
    connect(m_serverRow, &QAbstractButton::clicked, this, [this] { m_state->chooseServer(); });
    inset->addWidget(m_serverRow);

    m_installLinks = new QWidget;
    m_installLinks->setObjectName(QStringLiteral("installLinks"));
    auto* links = new QHBoxLayout(m_installLinks);
    links->setContentsMargins(kLinksInset, 0, 0, 0);
    links->setSpacing(12);
    auto* lmStudio = new LinkButton(QStringLiteral("Install LM Studio \u2197"), kLMStudioSite, TextStyle::caption);
    lmStudio->setObjectName(QStringLiteral("installLMStudio"));
    auto* ollama = new LinkButton(QStringLiteral("Ollama \u2197"), kOllamaSite, TextStyle::caption);
    ollama->setObjectName(QStringLiteral("installOllama"));
    links->addWidget(lmStudio);
    links->addWidget(ollama);
    links->addStretch(1);
    inset->addWidget(m_installLinks);

    m_serverGroup = buildServerGroup();
    inset->addWidget(m_serverGroup);

    // How polish rewrites: stored settings of their own, so they can be chosen before an engine runs.
    auto* styleGroup = new QWidget;
    styleGroup->setObjectName(QStringLiteral("polishStyle"));
    auto* style = new QVBoxLayout(styleGroup);
    style->setContentsMargins(0, 0, 0, 0);
    style->setSpacing(8);
    inset->addWidget(styleGroup);

    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(8);
    modeRow->addWidget(new TextLabel(QStringLiteral("Mode:"), TextStyle::body, QVColors::Tone::secondary));
    QStringList modes;
    for (const LocalPolishMode mode : kAllLocalPolishModes) {
        modes << localPolishModeRawValue(mode);
    }
    m_modes = new SegmentedPicker(modes, 0);
    m_modes->setObjectName(QStringLiteral("polishModes"));
    // At most 360 wide at the design size, but never so narrow that a mode's words reach its segment's edge;
    // a larger desktop font widens it with its words.
    m_modes->setMaximumWidth(std::max(TextStyles::scaled(kPickerMaxWidth), m_modes->sizeHint().width()));
    connect(m_modes, &SegmentedPicker::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && !m_refreshing) {
            m_state->setMode(kAllLocalPolishModes[static_cast<std::size_t>(index)]);
        }
    });
    modeRow->addWidget(m_modes, 1);
    modeRow->addStretch(0);
    style->addLayout(modeRow);

    m_customGroup = new QWidget;
    m_customGroup->setObjectName(QStringLiteral("customGroup"));
    auto* custom = new QVBoxLayout(m_customGroup);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(4);
    custom->addWidget(caption(QStringLiteral("Your instructions:")));
    m_customInstructions = new InstructionsEditor;
    m_customInstructions->setObjectName(QStringLiteral("customInstructions"));
    connect(m_customInstructions, &QPlainTextEdit::textChanged, this,
            [this] { m_state->setCustomInstructions(m_customInstructions->toPlainText()); });
    custom->addWidget(m_customInstructions);
    custom->addWidget(caption(QStringLiteral(
        "\u26A0\uFE0F Custom mode may change your wording (Clean up never does). Up to 2000 characters. e.g. 'Use "
        "British spelling, keep my profanity, bullet any lists.'")));
    style->addWidget(m_customGroup);

    style->addSpacing(2);
    style->addWidget(new Divider);
    style->addSpacing(2);
    m_noTimeLimit = settingBox(QStringLiteral("Always polish, no time limit"), TextStyle::body, "noTimeLimit");
    connect(m_noTimeLimit, &QAbstractButton::clicked, this, [this](bool on) { m_state->setNoTimeLimit(on); });
    style->addWidget(m_noTimeLimit, 0, Qt::AlignLeft);
    style->addWidget(caption(QStringLiteral(
        "Polish normally gets about six seconds per dictation, more for long recordings, and turns itself off if "
        "your computer cannot keep up. Turn this on if you would rather always wait for the cleanup.")));
    return options;
}

QWidget* LocalPolishSection::buildServerGroup() {
    auto* group = new QWidget;
    group->setObjectName(QStringLiteral("serverGroup"));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    m_checking = new ActivityIndicator(kStatusSymbolSize);
    m_statusSymbol = new SymbolView(QStringLiteral("checkmark.circle.fill"), kStatusSymbolSize);
    m_statusText = new TextLabel(QString(), TextStyle::caption);
    m_statusText->setObjectName(QStringLiteral("serverStatusText"));
    m_statusText->setWordWrap(true);
    m_rescan = new QToolButton;
    m_rescan->setObjectName(QStringLiteral("rescan"));
    m_rescan->setAutoRaise(true);
    m_rescan->setToolTip(QStringLiteral("Re-scan for a local server"));
    m_rescan->setIcon(Symbol::icon(QStringLiteral("arrow.clockwise"), QVColors::tone(QVColors::Tone::primary)));
    connect(m_rescan, &QToolButton::clicked, this, [this] { m_state->rescan(); });
    statusRow->addWidget(m_checking);
    statusRow->addWidget(m_statusSymbol);
    statusRow->addWidget(m_statusText, 1);
    statusRow->addWidget(m_rescan);
    layout->addLayout(statusRow);

    m_modelRow = new QWidget;
    m_modelRow->setObjectName(QStringLiteral("modelRow"));
    auto* modelLayout = new QHBoxLayout(m_modelRow);
    modelLayout->setContentsMargins(0, 0, 0, 0);
    modelLayout->setSpacing(8);
    modelLayout->addWidget(new TextLabel(QStringLiteral("Model:"), TextStyle::body, QVColors::Tone::secondary));
    m_modelPicker = new QComboBox;
    m_modelPicker->setObjectName(QStringLiteral("polishModel"));
    m_modelPicker->setMaximumWidth(TextStyles::scaled(kPickerMaxWidth));
    m_modelPicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_modelPicker->setMinimumContentsLength(20);
    connect(m_modelPicker, &QComboBox::activated, this,
            [this](int index) { m_state->setModel(m_modelPicker->itemData(index).toString()); });
    modelLayout->addWidget(m_modelPicker, 1);
    modelLayout->addStretch(0);
    layout->addWidget(m_modelRow);

    // In the same type as its sibling "Always polish, no time limit": two sizes of one kind of switch read
    // as two ranks of setting.
    m_disableThinking = settingBox(QStringLiteral("Disable model thinking"), TextStyle::body, "disableThinking");
    connect(m_disableThinking, &QAbstractButton::clicked, this, [this](bool on) { m_state->setDisablesThinking(on); });
    layout->addWidget(m_disableThinking, 0, Qt::AlignLeft);
    m_thinkingNote = caption(QStringLiteral(
        "For reasoning models (Qwen3, some Gemma): thinking makes a cleanup pass slower and can cut it short, so "
        "off is recommended. Same switch as LM Studio's thinking toggle."));
    layout->addWidget(m_thinkingNote);

    m_setupHelp = new PolishSetupHelp;
    connect(m_setupHelp, &PolishSetupHelp::expandedChanged, this,
            [this](bool open) { m_state->setSetupExpanded(open); });
    layout->addWidget(m_setupHelp);
    return group;
}

void LocalPolishSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_state->setOnScreen(true);
}

void LocalPolishSection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_state->setOnScreen(false);
}

void LocalPolishSection::refresh() {
    const bool enabled = m_state->isPolishEnabled();
    const bool acknowledged = m_state->hasAcknowledgedRisk();
    const bool canPolish = m_state->canPolishNow();
    // On, but no engine can run: the box shows the setting as it is, the line under it what polish waits for.
    const bool waiting = enabled && acknowledged && !canPolish;
    m_enable->setChecked(enabled);
    // Someone with polish on can always turn it off; turning it on needs the acknowledgement.
    m_enable->setEnabled(acknowledged || enabled);
    // Each note is inset in a holder of its own: the holder goes with it, so no gap stays behind.
    m_enableReason->parentWidget()->setVisible(!m_enable->isEnabled());
    m_waiting->setText(waitingNote());
    // Only Clean up keeps a spoken question from the model; another mode sends it like any dictation, so the
    // note says so only while it holds.
    const QString beta = QStringLiteral("\u26A0\uFE0F Beta \u2014 may occasionally decline to polish rather than risk "
                                        "changing your words.");
    m_betaNote->setText(m_state->mode() == LocalPolishMode::cleanup
                            ? beta + QStringLiteral(" Questions are never sent to a model.")
                            : beta);
    m_waiting->parentWidget()->setVisible(waiting);
    m_acknowledge->setChecked(acknowledged);
    m_options->setVisible(enabled && acknowledged);

    refreshSystemRow();
    refreshServerStatus();
    const bool bothAbsent =
        m_state->detector().lmStudio() == BackendState::absent && m_state->detector().ollama() == BackendState::absent;
    m_serverRow->setChosen(m_state->usesServer());
    // The chosen engine stays chosen, and reads so, while no server is installed: the links below say what
    // it needs.
    m_serverRow->setEnabled(!bothAbsent || m_state->usesServer());
    m_installLinks->setVisible(bothAbsent);

    m_serverGroup->setVisible(m_state->usesServer());
    refreshStatusRow();
    const bool hasModels = m_state->server().has_value() && !m_state->models().isEmpty();
    m_modelRow->setVisible(hasModels);
    m_disableThinking->setVisible(hasModels);
    m_thinkingNote->setVisible(hasModels);
    m_disableThinking->setChecked(m_state->disablesThinking());
    refreshModelPicker();
    m_setupHelp->setExpanded(m_state->isSetupExpanded());

    const LocalPolishMode mode = m_state->mode();
    const auto chosen = std::find(kAllLocalPolishModes.cbegin(), kAllLocalPolishModes.cend(), mode);
    m_refreshing = true;
    m_modes->setCurrentIndex(chosen == kAllLocalPolishModes.cend()
                                 ? -1
                                 : static_cast<int>(std::distance(kAllLocalPolishModes.cbegin(), chosen)));
    m_refreshing = false;
    m_customGroup->setVisible(mode == LocalPolishMode::custom);
    refreshCustomInstructions();
    m_noTimeLimit->setChecked(m_state->hasNoTimeLimit());
}

void LocalPolishSection::refreshSystemRow() {
    const bool available = m_state->isSystemModelAvailable();
    const auto [word, note] = systemModelStatus(m_state->systemModel());
    m_systemRow->setChosen(!m_state->usesServer());
    m_systemRow->setEnabled(available);
    m_systemRow->setNote(note);
    // Where the system has no model at all, a greyed paragraph about what it would offer tells nothing:
    // the name and the status say it.
    m_systemRow->setDescribed(available || !note.isEmpty());
    m_systemStatus->setText(word);
    if (available) {
        m_systemStatus->setColour(QVColors::hue(QVColors::Hue::green, palette()));
    } else {
        m_systemStatus->setTone(QVColors::Tone::secondary);
    }
}

void LocalPolishSection::refreshServerStatus() {
    const BackendState lmStudio = m_state->detector().lmStudio();
    const BackendState ollama = m_state->detector().ollama();
    const bool running = lmStudio == BackendState::running || ollama == BackendState::running;
    m_serverStatusSymbol->setVisible(running);
    const QColor green = QVColors::hue(QVColors::Hue::green, palette());
    const QColor orange = QVColors::hue(QVColors::Hue::orange, palette());
    if (running) {
        m_serverStatusSymbol->setColour(green);
        m_serverStatusText->setText(m_state->runningServerStatusText());
        m_serverStatusText->setColour(green);
    } else if (lmStudio == BackendState::installedNotRunning) {
        m_serverStatusText->setText(QStringLiteral("LM Studio installed \u2014 start its local server"));
        m_serverStatusText->setColour(orange);
    } else if (ollama == BackendState::installedNotRunning) {
        m_serverStatusText->setText(QStringLiteral("Ollama installed \u2014 start its local server"));
        m_serverStatusText->setColour(orange);
    } else {
        m_serverStatusText->setText(QStringLiteral("Not detected"));
        m_serverStatusText->setTone(QVColors::Tone::secondary);
    }
    // With the server chosen, the status row under the row reports the same finding, in more detail:
    // one line says it, not two ("LM Studio running" over "LM Studio detected"). What only this line
    // says (installed, but its server is not started) stays.
    const bool answered = m_state->isStatusChecked() && !m_state->isLoadingModels();
    const bool bothAbsent = lmStudio == BackendState::absent && ollama == BackendState::absent;
    const bool sameFinding = (running && m_state->server().has_value()) || (bothAbsent && !m_state->server());
    m_serverStatus->setVisible(!(m_state->usesServer() && answered && sameFinding));
}

QString LocalPolishSection::waitingNote() const {
    if (!m_state->usesServer()) {
        return QStringLiteral("On, but waiting: the system model cannot run here. Choose LM Studio / Ollama below.");
    }
    return QStringLiteral("On, but waiting: polish starts once a local server has a chat model loaded.");
}

void LocalPolishSection::refreshStatusRow() {
    const bool checking = m_state->isLoadingModels() || !m_state->isStatusChecked();
    m_checking->setVisible(checking);
    m_statusSymbol->setVisible(!checking);
    const QColor orange = QVColors::hue(QVColors::Hue::orange, palette());
    const auto& server = m_state->server();
    if (checking) {
        // The server has one name across the section, the one its tooltip and guide use.
        m_statusText->setText(QStringLiteral("Checking for a local server\u2026"));
        m_statusText->setTone(QVColors::Tone::secondary);
    } else if (server && m_state->models().isEmpty()) {
        m_statusSymbol->setName(QStringLiteral("exclamationmark.triangle.fill"));
        m_statusSymbol->setColour(orange);
        m_statusText->setText(*server +
                              QStringLiteral(" detected, but no chat model is loaded \u2014 load one, then refresh"));
        m_statusText->setColour(orange);
    } else if (server) {
        m_statusSymbol->setName(QStringLiteral("checkmark.circle.fill"));
        m_statusSymbol->setColour(QVColors::hue(QVColors::Hue::green, palette()));
        m_statusText->setText(*server + QStringLiteral(" detected"));
        m_statusText->setTone(QVColors::Tone::secondary);
    } else {
        m_statusSymbol->setName(QStringLiteral("exclamationmark.triangle.fill"));
        m_statusSymbol->setColour(orange);
        m_statusText->setText(
            QStringLiteral("No local server detected \u2014 polish falls back to your raw transcript"));
        m_statusText->setColour(orange);
    }
}

void LocalPolishSection::refreshModelPicker() {
    const QStringList ids = m_state->pickerModels();
    QStringList labels;
    for (const QString& id : ids) {
        labels << m_state->pickerLabel(id);
    }
    QStringList shown;
    for (int i = 0; i < m_modelPicker->count(); ++i) {
        shown << m_modelPicker->itemText(i);
    }
    const QSignalBlocker quiet(m_modelPicker);
    if (shown != labels) {
        m_modelPicker->clear();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            m_modelPicker->addItem(labels[i], ids[i]);
            if (m_state->isLikelyTooLarge(ids[i])) {
                // Too large for this computer: still offered, but greyed.
                m_modelPicker->setItemData(static_cast<int>(i), QVColors::tone(QVColors::Tone::secondary, palette()),
                                           Qt::ForegroundRole);
            }
        }
    }
    m_modelPicker->setCurrentIndex(m_modelPicker->findData(m_state->model()));
}

void LocalPolishSection::refreshCustomInstructions() {
    const QString stored = m_state->customInstructions();
    if (m_customInstructions->toPlainText() == stored) {
        return;
    }
    const QSignalBlocker quiet(m_customInstructions);
    m_customInstructions->setPlainText(stored);
    m_customInstructions->moveCursor(QTextCursor::End);
}
