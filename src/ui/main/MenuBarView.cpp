#include "ui/main/MenuBarView.h"

#include "audio/AudioDeviceManager.h"
#include "audio/SoundManager.h"
#include "controller/TranscriptionState.h"
#include "platform/base/Logging.h"
#include "platform/desktop/ApplicationWorkspace.h"
#include "platform/desktop/PermissionChecks.h"
#include "ui/common/Appearance.h"
#include "ui/common/Divider.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/main/LastTranscriptionPreview.h"
#include "ui/main/MenuRow.h"
#include "ui/main/MenuSelectorButton.h"
#include "updates/UpdateMonitor.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

QUELVOX_LOGGING_CATEGORY(lcMenuBarView, "MenuBarView")

namespace {

constexpr int kMargin = 14;
constexpr int kDotSize = 8;
constexpr int kSliderSteps = 1000;
constexpr int kVolumeTextWidth = 30;
constexpr int kAnchorGap = 4;

// A coloured round status dot.
class StatusDot : public QWidget {
public:
    explicit StatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(kDotSize, kDotSize); }
    void setColour(const QColor& colour) {
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};

QWidget* spacedDivider(QWidget* parent, int around) {
    auto* holder = new QWidget(parent);
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, around, 0, around);
    layout->addWidget(new Divider(Qt::Horizontal, holder));
    return holder;
}

}  // namespace

MenuBarView::MenuBarView(MenuBarActions& actions, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint),
      m_actions(actions),
      m_statusDot(new StatusDot(this)),
      m_status(new TextLabel(QString(), TextStyle::callout, QVColors::Tone::secondary, this)),
      m_preview(new LastTranscriptionPreview(actions.environment().modelContext, actions.environment().clock, this)),
      m_model(new MenuSelectorButton(actions.modelMenu(), this)),
      m_audioInput(new MenuSelectorButton(actions.audioInputMenu(), this)),
      m_sound(new MenuSelectorButton(actions.soundMenu(), this)),
      m_hotkey(new MenuSelectorButton(actions.hotkeyMenu(), this)),
      m_volume(new QSlider(Qt::Horizontal, this)),
      m_volumeText(new TextLabel(QString(), TextStyle::footnote, QVColors::Tone::secondary, this)),
      m_updateLine(new TextLabel(QString(), TextStyle::footnote, QVColors::Tone::secondary, this)) {
    setObjectName(QStringLiteral("trayPopup"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    setFixedWidth(kWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);

    // The dot stands in the rows' symbol column and the status where their titles begin: one edge for
    // every line of words in the popup.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kMargin, 10, kMargin, 10);
    header->setSpacing(MenuRow::kSpacing);
    auto* dotColumn = new QWidget(this);
    dotColumn->setFixedWidth(MenuRow::symbolColumn());
    auto* dotPlace = new QHBoxLayout(dotColumn);
    dotPlace->setContentsMargins(0, 0, 0, 0);
    dotPlace->addWidget(m_statusDot, 0, Qt::AlignCenter);
    header->addWidget(dotColumn, 0, Qt::AlignVCenter);
    m_status->setSystemFont(12);
    header->addWidget(m_status, 1);
    column->addLayout(header);

    const auto addRow = [&](QAction* action, const char* symbol) {
        auto* row = new MenuRow(action, QString::fromLatin1(symbol), this);
        column->addWidget(row);
        return row;
    };
    // Under "Recording…" while a dictation records: the text it stops with goes to the program the popup
    // was opened over.
    addRow(actions.stopRecording(), "stop.circle")->setClickHandler([this](QAction* action) {
        runOverReturnTo(action);
    });
    addRow(actions.cancelRecording(), "xmark.circle");
    m_recordingEnd = new QWidget(this);
    m_recordingEnd->setFixedHeight(6);
    m_recordingEnd->setVisible(actions.stopRecording()->isVisible());
    connect(actions.stopRecording(), &QAction::changed, m_recordingEnd,
            [this] { m_recordingEnd->setVisible(m_actions.stopRecording()->isVisible()); });
    column->addWidget(m_recordingEnd);

    column->addWidget(new Divider(Qt::Horizontal, this));
    column->addWidget(m_preview);
    // With no entry to show, the preview takes no room and one line parts the header from the rows.
    m_afterPreview = new Divider(Qt::Horizontal, this);
    m_afterPreview->setVisible(!m_preview->isHidden());
    m_preview->installEventFilter(this);
    column->addWidget(m_afterPreview);
    // A dictation started here and a paste from here go to the program the popup was opened over: the
    // popup gets out of the way first, and nothing typed afterwards reaches it.
    addRow(actions.toggleRecorder(), "waveform")->setClickHandler([this](QAction* action) { runOverReturnTo(action); });
    addRow(actions.resetRecorderPosition(), "arrow.uturn.backward");
    addRow(actions.pasteLastTranscription(), "doc.on.clipboard")->setClickHandler([this](QAction* action) {
        runOverReturnTo(action);
    });
    addRow(actions.history(), "clock");
    column->addWidget(spacedDivider(this, 4));

    auto* selectors = new QVBoxLayout;
    selectors->setContentsMargins(kMargin - MenuSelectorButton::kPaddingX, 6, kMargin - MenuSelectorButton::kPaddingX,
                                  6);
    // The selectors on the left start their words at the rows' edge.
    for (QToolButton* leading : {m_model, m_sound}) {
        static_cast<MenuSelectorButton*>(leading)->alignWithMenuRows();
    }
    selectors->setSpacing(6);
    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(m_model);
    firstRow->addStretch();
    firstRow->addWidget(m_audioInput);
    auto* secondRow = new QHBoxLayout;
    secondRow->addWidget(m_sound);
    secondRow->addStretch();
    secondRow->addWidget(m_hotkey);
    selectors->addLayout(firstRow);
    selectors->addLayout(secondRow);
    column->addLayout(selectors);

    // Its name above the slider, both at the words' edge: beside it, the name left the slider a stub at a
    // large desktop font.
    auto* volumeBlock = new QVBoxLayout;
    volumeBlock->setContentsMargins(MenuRow::titleLeft(), 4, kMargin, 6);
    volumeBlock->setSpacing(2);
    auto* volumeRow = new QHBoxLayout;
    volumeRow->setContentsMargins(0, 0, 0, 0);
    volumeRow->setSpacing(8);
    auto* quiet = new SymbolView(QStringLiteral("speaker.fill"), MenuRow::symbolPixels(), this);
    quiet->setTone(QVColors::Tone::secondary);
    auto* loud = new SymbolView(QStringLiteral("speaker.wave.3.fill"), MenuRow::symbolPixels(), this);
    loud->setTone(QVColors::Tone::secondary);
    m_volume->setRange(0, kSliderSteps);
    // Named: two speakers and a percentage alone left the user to guess which sound it sets.
    auto* volumeTitle =
        new TextLabel(QStringLiteral("Sound volume"), TextStyle::footnote, QVColors::Tone::secondary, this);
    volumeTitle->setObjectName(QStringLiteral("volumeTitle"));
    volumeTitle->setSystemFont(11);
    m_volume->setAccessibleName(volumeTitle->text());
    m_volume->setToolTip(QStringLiteral("How loud the start, stop and cancel sounds play"));
    // In the secondary tone, not the tertiary: at this size a thin figure in the quieter tone read under 4.5:1.
    m_volumeText->setSystemFont(11, QFont::Normal, FontDesign::monospaced);
    m_volumeText->setFixedWidth(TextStyles::scaled(kVolumeTextWidth));
    m_volumeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    volumeBlock->addWidget(volumeTitle);
    volumeRow->addWidget(quiet);
    volumeRow->addWidget(m_volume, 1);
    volumeRow->addWidget(loud);
    volumeRow->addWidget(m_volumeText);
    volumeBlock->addLayout(volumeRow);
    column->addLayout(volumeBlock);
    column->addWidget(spacedDivider(this, 4));

    addRow(actions.settings(), "gearshape");
    // Both switches show their state as a check box at the row's end, the titles in line with the others'.
    addRow(actions.taskbarIcon(), "dock.rectangle");
    addRow(actions.launchAtLogin(), "arrow.clockwise");
    column->addWidget(spacedDivider(this, 4));

    addRow(actions.sendFeedback(), "bubble.left.and.text.bubble.right");
    addRow(actions.checkForUpdates(), "arrow.triangle.2.circlepath");
    auto* updateRow = new QHBoxLayout;
    updateRow->setContentsMargins(MenuRow::titleLeft(), 0, kMargin, 2);  // under the row titles
    m_updateLine->setWordWrap(true);
    updateRow->addWidget(m_updateLine, 1);
    column->addLayout(updateRow);
    addRow(actions.quit(), "power");

    TranscriptionState& state = actions.environment().transcriptionState;
    connect(&state, &TranscriptionState::recordingStateChanged, this, &MenuBarView::refreshStatus);
    connect(&state, &TranscriptionState::isLoadingModelChanged, this, &MenuBarView::refreshStatus);
    connect(&state, &TranscriptionState::currentTranscriptionModelChanged, this, &MenuBarView::refreshStatus);
    // A download that ends, or a file deleted, changes whether the current model can run.
    connect(&state, &TranscriptionState::availableModelsChanged, this, &MenuBarView::refreshStatus);
    connect(&actions, &MenuBarActions::selectorsChanged, this, &MenuBarView::refreshSelectors);
    connect(&actions.sounds(), &SoundManager::soundVolumeChanged, this, &MenuBarView::refreshVolume);
    connect(m_volume, &QSlider::valueChanged, this,
            [this](int value) { m_actions.sounds().setSoundVolume(static_cast<float>(value) / kSliderSteps); });
    connect(&actions.updates(), &UpdateMonitor::stateChanged, this, &MenuBarView::refreshUpdateLine);
    connect(actions.checkForUpdates(), &QAction::changed, this, &MenuBarView::refreshUpdateLine);
    refreshStatus();
    refreshSelectors();
    refreshVolume();
    refreshUpdateLine();
}

QString MenuBarView::statusText(RecordingState state, bool isLoadingModel, const std::optional<StatusModel>& model,
                                Microphone microphone) {
    QString word;
    switch (state) {
    case RecordingState::idle:
        // In the order the recording key finds them: the model first, then the sound.
        if (!model) {
            return QStringLiteral("No model");
        }
        if (!model->usable) {
            word = model->installedWithSystem ? QStringLiteral("Not installed") : QStringLiteral("Not downloaded");
        } else if (microphone == Microphone::noSoundServer) {
            word = QStringLiteral("No sound server");
        } else if (microphone == Microphone::noMicrophone) {
            word = QStringLiteral("No microphone");
        } else {
            word = QStringLiteral("Ready");
        }
        break;
    case RecordingState::recording:
        word = QStringLiteral("Recording…");
        break;
    case RecordingState::transcribing:
        word = isLoadingModel ? QStringLiteral("Loading model…") : QStringLiteral("Transcribing…");
        break;
    case RecordingState::busy:
        word = QStringLiteral("Busy");
        break;
    }
    return model ? word + QStringLiteral(" — ") + model->name : word;
}

QColor MenuBarView::statusDotColour(RecordingState state, bool canStart, const QPalette& palette) {
    QVColors::Hue hue = canStart ? QVColors::Hue::green : QVColors::Hue::orange;
    switch (state) {
    case RecordingState::recording:
        hue = QVColors::Hue::red;
        break;
    case RecordingState::transcribing:
        hue = QVColors::Hue::orange;
        break;
    case RecordingState::busy:
        hue = QVColors::Hue::yellow;
        break;
    case RecordingState::idle:
        break;
    }
    // The dark appearance's text shades are pale (a recording's red a soft pink): a dot carries no text,
    // and takes the bright shade the other recording marks show.
    return Appearance::isDark(palette) ? QVColors::vivid(hue, palette) : QVColors::hue(hue, palette);
}

QString MenuBarView::volumeText(float volume) {
    return QString::number(static_cast<int>(std::trunc(volume * 100.0F))) + QLatin1Char('%');
}

QString MenuBarView::currentStatusText() const {
    return m_status->text();
}

// Lines that wrap (the update line) make the layout's height depend on the width, and a window whose
// layout does so is not grown by Qt when its content grows (the newest entry arriving): it follows
// its content here, at its fixed width.
bool MenuBarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_preview && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        m_afterPreview->setVisible(event->type() == QEvent::ShowToParent);
    }
    return QFrame::eventFilter(watched, event);
}

bool MenuBarView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && isWindow() && layout() != nullptr) {
        resize(kWidth, sizeHint().height());
    }
    return handled;
}

QSize MenuBarView::sizeHint() const {
    if (layout() != nullptr && layout()->hasHeightForWidth()) {
        return {kWidth, layout()->totalHeightForWidth(kWidth)};
    }
    return QWidget::sizeHint();
}

QList<MenuRow*> MenuBarView::rows() const {
    return findChildren<MenuRow*>();
}

void MenuBarView::refreshStatus() {
    const TranscriptionState& state = m_actions.environment().transcriptionState;
    std::optional<StatusModel> model;
    if (const auto& current = state.currentTranscriptionModel()) {
        model = StatusModel{current->displayName(), state.isUsable(*current),
                            current->provider() == ModelProvider::nativeApple};
    }
    m_status->setText(statusText(state.recordingState(), state.isLoadingModel(), model, m_microphone));
    static_cast<StatusDot*>(m_statusDot)
        ->setColour(statusDotColour(state.recordingState(), model && model->usable && m_microphone == Microphone::ready,
                                    palette()));
}

void MenuBarView::refreshMicrophone() {
    // Asked afresh at each opening, off this thread: a sound server that hangs must not freeze the popup.
    PermissionChecks::microphoneLater(m_actions.devices().hal())
        .then(this, [this](const PermissionChecks::Check& check) {
            if (check.missing.contains(PermissionChecks::Reason::noSoundServer)) {
                m_microphone = Microphone::noSoundServer;
            } else if (check.missing.contains(PermissionChecks::Reason::noMicrophone)) {
                m_microphone = Microphone::noMicrophone;
            } else {
                m_microphone = Microphone::ready;
            }
            refreshStatus();
        });
}

void MenuBarView::refreshSelectors() {
    // In the rows' tone, so that no symbol of the popup stands out from the others.
    const QColor symbol = QVColors::tone(QVColors::Tone::secondary, palette());
    m_model->setIcon(Symbol::icon(QStringLiteral("cpu"), symbol));
    m_audioInput->setIcon(Symbol::icon(QStringLiteral("mic"), symbol));
    m_sound->setIcon(Symbol::icon(m_actions.soundSymbol(), symbol));
    m_hotkey->setIcon(Symbol::icon(QStringLiteral("keyboard"), symbol));
}

void MenuBarView::refreshVolume() {
    const float volume = m_actions.sounds().soundVolume();
    const QSignalBlocker quiet(m_volume);
    m_volume->setValue(static_cast<int>(std::lround(volume * kSliderSteps)));
    m_volumeText->setText(volumeText(volume));
}

void MenuBarView::refreshUpdateLine() {
    const UpdateMonitor& updates = m_actions.updates();
    QString line = updates.statusLine();
    const QAction* check = m_actions.checkForUpdates();
    if (line.isEmpty() && check->isVisible() && !check->isEnabled()) {
        // A row that cannot be clicked for now says why, as Settings' software updates do.
        line = check->statusTip();
    }
    m_updateLine->setText(line);
    if (updates.updateAvailable() || updates.hasPendingUpdate()) {
        m_updateLine->setColour(QVColors::hue(QVColors::Hue::orange, palette()));
    } else {
        m_updateLine->setTone(QVColors::Tone::secondary);
    }
    // An empty line takes no room at all.
    m_updateLine->setVisible(!line.isEmpty());
}

void MenuBarView::runOverReturnTo(QAction* action) {
    close();
    if (m_returnTo && !m_actions.workspace().activate(*m_returnTo)) {
        qCInfo(lcMenuBarView) << "could not give the keyboard back to" << m_returnTo->bundleID << "for"
                              << action->text();
    }
    // A paste waits a moment of its own before its keys go out, and a dictation's text comes seconds
    // later: the program has the keyboard by then.
    action->trigger();
}

void MenuBarView::showEvent(QShowEvent* event) {
    m_actions.refreshLaunchAtLogin();
    refreshMicrophone();
    refreshStatus();
    refreshSelectors();
    QFrame::showEvent(event);
}

void MenuBarView::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

void MenuBarView::paintEvent(QPaintEvent* event) {
    {
        // Ended before the frame paints: a second painter on the same widget while this one is open draws
        // nothing and warns.
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setPen(QVColors::cardBorder(palette()));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    QFrame::paintEvent(event);
}

QPoint MenuBarView::placement(QSize size, const QRect& anchor, const QRect& screen) {
    QPoint origin;
    // Below an icon in the upper half of the screen, above one in the lower half; centred on it.
    if (anchor.center().y() < screen.center().y()) {
        origin = QPoint(anchor.center().x() - size.width() / 2, anchor.bottom() + 1 + kAnchorGap);
    } else {
        origin = QPoint(anchor.center().x() - size.width() / 2, anchor.top() - kAnchorGap - size.height());
    }
    origin.setX(std::clamp(origin.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
    origin.setY(std::clamp(origin.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
    return origin;
}

void MenuBarView::popUp(const QRect& anchor) {
    // Before the popup takes the keyboard: the program the user was in, unless it is one of ours.
    m_returnTo = m_actions.workspace().frontmostApplication();
    if (m_returnTo && m_returnTo->processIdentifier == QCoreApplication::applicationPid()) {
        m_returnTo.reset();
    }
    const QRect target = anchor.isValid() && !anchor.isEmpty() ? anchor : QRect(QCursor::pos(), QSize(1, 1));
    QScreen* screen = QGuiApplication::screenAt(target.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    adjustSize();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    move(placement(size(), target, area));
    qCInfo(lcMenuBarView) << "tray popup at" << pos() << (anchor.isEmpty() ? "(at the pointer)" : "(at the icon)");
    show();
    activateWindow();
}
