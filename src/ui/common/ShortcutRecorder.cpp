/*
 * Lets a user see, record and remove one named global shortcut held by a shared GlobalShortcuts. A
 * click, Space or Return starts a capture; keys then pass through handleKey to the key sequence
 * editor, whose keySequenceChanged hands the first combination to take, which refuses it, reports
 * it as in use or stores it. What is shown is read back from GlobalShortcuts by showStored, also
 * when its signals tell of a change. Two flags steer this: m_recording marks a capture, and
 * m_showing marks the recorder's own writes to the editor, so they are not taken for pressed keys.
 */
#include "ui/common/ShortcutRecorder.h"

#include "platform/desktop/GlobalShortcuts.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// The field's width at the design's body size; it grows with the desktop's font, and never below what its
// longest placeholder needs.
constexpr int kFieldWidth = 160;
constexpr int kFieldPadding = 24;
const QString kIdlePlaceholder = QStringLiteral("Record Shortcut");
const QString kRecordingPlaceholder = QStringLiteral("Press keys\u2026");
constexpr int kClearSymbolPixels = 14;

// What the button says: the shortcut, or what a press does.
QString faceOf(const QLineEdit& line) {
    return line.text().isEmpty() ? line.placeholderText() : line.text();
}

// The field: a key sequence editor whose keys, clicks and focus the recorder sees first, drawn as a button
// to press rather than a box to type in. Its own line is kept for the text it shows (the stored shortcut,
// what is pressed so far, or the placeholder that says what a press does) but not drawn.
class CaptureField : public QKeySequenceEdit {
public:
    // Returns true when the key has been dealt with; false leaves it to the key sequence editor.
    std::function<bool(QKeyEvent*)> keyHandler;
    std::function<void()> clicked;
    std::function<void()> focusLost;
    // Set by applyPlaceholder along with the prompt, and read by face to draw the button pressed
    // in.
    bool capturing = false;

    CaptureField() {
        line()->hide();
        // The hidden line edit no longer shows its changes, so the button has to measure and
        // repaint itself for each new text.
        connect(line(), &QLineEdit::textChanged, this, [this] {
            updateGeometry();
            update();
        });
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Finds the line edit that QKeySequenceEdit makes for itself, as the class offers no accessor
    // for it.
    QLineEdit* line() const { return findChild<QLineEdit*>(); }

    QSize sizeHint() const override {
        // Asked for at the largest possible width, so the text is measured whole and not already
        // shortened.
        QStyleOptionButton option = face(QWIDGETSIZE_MAX);
        ensurePolished();
        return style()->sizeFromContents(QStyle::CT_PushButton, &option,
                                         fontMetrics().size(Qt::TextSingleLine, option.text), this);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        painter.drawControl(QStyle::CE_PushButton, face(width()));
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (!keyHandler || !keyHandler(event)) {
            QKeySequenceEdit::keyPressEvent(event);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        QKeySequenceEdit::mousePressEvent(event);
        if (clicked) {
            clicked();
        }
    }
    void focusOutEvent(QFocusEvent* event) override {
        QKeySequenceEdit::focusOutEvent(event);
        if (focusLost) {
            focusLost();
        }
    }

private:
    // The button's face at `width`: pressed in, with the focus ring, while it captures, so a user sees that
    // the next keys go to it.
    QStyleOptionButton face(int width) const {
        QStyleOptionButton option;
        option.initFrom(this);
        const QString text = faceOf(*line());
        // The margin is taken off both sides: at a width of 160, a margin of 8 leaves 144 px for
        // the text. The clamp below keeps a very narrow field from asking for a negative width.
        const int room = width - 2 * style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this);
        option.text = fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(room, 0));
        option.state |= QStyle::State_Raised;
        if (capturing) {
            option.state |= QStyle::State_On | QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        }
        return option;
    }
};

// Relies on Qt numbering F1 to F35 without gaps.
bool isFunctionKey(int key) {
    return key >= Qt::Key_F1 && key <= Qt::Key_F35;
}

// A global shortcut of a plain key would take that key from every program: Ctrl, Alt or Super must be
// part of it, unless it is a function key.
bool isUsableShortcut(QKeyCombination combination) {
    // Shift alone does not count: Shift+A is refused, while Ctrl+A, F5 and Shift+F5 pass.
    const Qt::KeyboardModifiers held = combination.keyboardModifiers();
    return held.testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) ||
           isFunctionKey(combination.key());
}

}  // namespace

// Keeps a reference to `shortcuts`, which must therefore outlive the recorder. An empty `label`
// adds no label to the row, and `name` then serves as the field's accessible name.
ShortcutRecorder::ShortcutRecorder(GlobalShortcuts& shortcuts, const QString& name, const QString& label,
                                   QWidget* parent)
    : QWidget(parent),
      m_shortcuts(shortcuts),
      m_name(name),
      m_recordingPrompt(kRecordingPlaceholder),
      m_field(new CaptureField),
      m_clear(new QToolButton(this)),
      m_status(new TextLabel(QString(), TextStyle::caption, QVColors::Tone::primary, this)) {
    auto* field = static_cast<CaptureField*>(m_field);
    field->setParent(this);
    field->setObjectName(QStringLiteral("shortcutField"));
    const QFontMetrics metrics(field->font());
    const int placeholder = std::max(metrics.horizontalAdvance(kIdlePlaceholder),
                                     metrics.horizontalAdvance(kRecordingPlaceholder));
    // The wider placeholder sets the lower bound: at the design's font, one of 150 px needs 150 +
    // 24 = 174 px and wins over 160. The fixed width keeps the row still when the text changes.
    field->setFixedWidth(std::max(TextStyles::scaled(kFieldWidth), placeholder + TextStyles::scaled(kFieldPadding)));
    field->setAccessibleName(label.isEmpty() ? name : label);
    field->keyHandler = [this](QKeyEvent* event) { return handleKey(event); };
    field->clicked = [this] { startRecording(); };
    // stopRecording clears the focus and so leads back here; m_recording is false by then, which
    // ends the round.
    field->focusLost = [this] {
        if (m_recording) {
            stopRecording();
        }
    };
    // The signal also comes for sequences the recorder sets itself, hence the m_showing test. Only
    // the first combination is used, so a capture ends with one key press and not a chain of them.
    connect(m_field, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& sequence) {
        if (m_recording && !m_showing && !sequence.isEmpty()) {
            take(sequence[0]);
        }
    });

    m_clear->setObjectName(QStringLiteral("clearShortcut"));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setToolTip(QStringLiteral("Remove the shortcut"));
    m_clear->setAccessibleName(QStringLiteral("Remove the shortcut"));
    m_clear->setIconSize(QSize(kClearSymbolPixels, kClearSymbolPixels));
    m_clear->setFocusPolicy(Qt::NoFocus);
    // The field is not touched here: it is refreshed when shortcutChanged arrives for this name.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_shortcuts.reset(m_name);
        setStatus(QString());
    });

    m_status->setObjectName(QStringLiteral("shortcutStatus"));
    m_status->hide();
    applyColours();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (!label.isEmpty()) {
        row->addWidget(new TextLabel(label, TextStyle::body, QVColors::Tone::primary, this), 0, Qt::AlignVCenter);
    }
    row->addWidget(m_field, 0, Qt::AlignVCenter);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    row->addStretch(1);

    // The shared object reports changes of every shortcut, so the others are filtered out by name.
    connect(&m_shortcuts, &GlobalShortcuts::shortcutChanged, this, [this](const QString& changed) {
        if (changed == m_name) {
            showStored();
            Q_EMIT shortcutChanged();
        }
    });
    connect(&m_shortcuts, &GlobalShortcuts::registrationChanged, this, [this](const QString& changed) {
        if (changed == m_name) {
            updateRegistrationStatus();
        }
    });
    showStored();
    updateRegistrationStatus();
}

// A recorder destroyed in the middle of a capture must not leave the shared object in its
// recording state.
ShortcutRecorder::~ShortcutRecorder() {
    if (m_recording) {
        m_shortcuts.setRecorderActive(false);
    }
}

std::optional<QKeySequence> ShortcutRecorder::shortcut() const {
    return m_shortcuts.shortcut(m_name);
}

void ShortcutRecorder::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        applyColours();
    }
}

void ShortcutRecorder::applyColours() {
    m_status->setColour(QVColors::hue(QVColors::Hue::red, palette()));
    m_clear->setIcon(
        Symbol::icon(QStringLiteral("xmark.circle.fill"), QVColors::tone(QVColors::Tone::tertiary, palette())));
}

QWidget* ShortcutRecorder::field() const {
    return m_field;
}

// Qt writes the modifier as Meta where users know the key as Super: "Meta+K" becomes "Super+K".
// For display only; the stored sequence is unchanged.
QString ShortcutRecorder::displayText(const QKeySequence& sequence) {
    QString text = sequence.toString(QKeySequence::NativeText);
    text.replace(QStringLiteral("Meta"), QStringLiteral("Super"));
    return text;
}

// Empty while only a placeholder shows; faceText gives the placeholder in that case.
QString ShortcutRecorder::displayedText() const {
    const auto* line = m_field->findChild<QLineEdit*>();
    return line ? line->text() : QString();
}

QString ShortcutRecorder::faceText() const {
    return faceOf(*static_cast<CaptureField*>(m_field)->line());
}

QString ShortcutRecorder::statusText() const {
    // isHidden asks whether the label itself was hidden, so the answer holds even before the
    // window is shown.
    return m_status->isHidden() ? QString() : m_status->text();
}

void ShortcutRecorder::startRecording() {
    if (m_recording) {
        return;
    }
    m_recording = true;
    setStatus(QString());
    m_shortcuts.setRecorderActive(true);
    {
        m_showing = true;
        m_field->clear();
        m_showing = false;
    }
    if (!m_field->hasFocus()) {
        m_field->setFocus(Qt::OtherFocusReason);
    }
    m_clear->hide();
    // Comes after the clear above, which makes the editor put back its own placeholder.
    applyPlaceholder();
    Q_EMIT recordingChanged(true);
}

void ShortcutRecorder::stopRecording() {
    if (!m_recording) {
        return;
    }
    // Goes first: showStored, the focus handler and updateRegistrationStatus below all test this
    // flag and would otherwise act as if the capture were still on.
    m_recording = false;
    m_shortcuts.setRecorderActive(false);
    showStored();
    if (m_field->hasFocus()) {
        m_field->clearFocus();
    }
    updateRegistrationStatus();
    Q_EMIT recordingChanged(false);
}

bool ShortcutRecorder::handleKey(QKeyEvent* event) {
    const int key = event->key();
    // Keys of the number pad carry a modifier of their own, which is masked out so that its Enter
    // counts as bare.
    const bool bare = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!m_recording) {
        // Focus alone records nothing (the keyboard passes through on its way elsewhere): Space or Return
        // starts a capture, as a click does.
        if (bare && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
            startRecording();
        } else {
            // An ignored key goes on to the parent widget, while returning true keeps the editor
            // from recording it.
            event->ignore();
        }
        return true;
    }
    if (bare && key == Qt::Key_Escape) {
        stopRecording();
        return true;
    }
    if (bare && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        m_shortcuts.reset(m_name);
        stopRecording();
        return true;
    }
    // Everything else goes to the editor, Escape or Delete with a modifier included; its
    // keySequenceChanged then leads to take.
    return false;
}

void ShortcutRecorder::take(QKeyCombination combination) {
    if (!isUsableShortcut(combination)) {
        // Not taken: the capture goes on for one that can be.
        m_showing = true;
        m_field->clear();
        m_showing = false;
        applyPlaceholder();
        return;
    }
    if (m_shortcuts.probe(combination) == GrabOutcome::inUse) {
        stopRecording();
        // Written after stopRecording, whose updateRegistrationStatus would clear this very note
        // if the old shortcut, which stays stored, is registered.
        setStatus(inUseText);
        return;
    }
    m_shortcuts.setShortcut(m_name, QKeySequence(combination));
    stopRecording();
}

void ShortcutRecorder::showStored() {
    const std::optional<QKeySequence> stored = shortcut();
    m_showing = true;
    m_field->setKeySequence(stored.value_or(QKeySequence()));
    if (auto* line = m_field->findChild<QLineEdit*>()) {
        // Replaces the text setKeySequence has just written with the recorder's own wording, so it
        // must follow it.
        line->setText(stored ? displayText(*stored) : QString());
    }
    m_showing = false;
    applyPlaceholder();
    m_clear->setVisible(stored.has_value() && !m_recording);
}

// Takes effect at once, even during a capture.
void ShortcutRecorder::setRecordingPrompt(const QString& prompt) {
    m_recordingPrompt = prompt;
    applyPlaceholder();
}

void ShortcutRecorder::applyPlaceholder() {
    // The editor puts its own back whenever its sequence changes.
    auto* field = static_cast<CaptureField*>(m_field);
    field->line()->setPlaceholderText(m_recording ? m_recordingPrompt : kIdlePlaceholder);
    field->capturing = m_recording;
    // A new placeholder sends no textChanged, so the field is told here to measure and repaint
    // itself.
    field->updateGeometry();
    field->update();
}

void ShortcutRecorder::setStatus(const QString& text) {
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

// Leaves the status alone during a capture; stopRecording calls this again once it is over.
void ShortcutRecorder::updateRegistrationStatus() {
    if (m_recording) {
        return;
    }
    if (m_shortcuts.registration(m_name) == GlobalShortcuts::Registration::inUse) {
        setStatus(inUseText);
    } else if (m_status->text() == inUseText && shortcut()) {
        // A refused recording keeps its note until the next attempt; a stored shortcut that is ours again
        // clears it.
        if (m_shortcuts.registration(m_name) == GlobalShortcuts::Registration::registered) {
            setStatus(QString());
        }
    }
}
