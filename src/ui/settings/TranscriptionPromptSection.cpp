/*
 * Edits one stored prompt through preset buttons, a text editor and a clear button. The store is
 * the single source of truth: each control writes to it, and the observer set up in the
 * constructor calls refresh(), which brings the editor, the preset highlight and the clear button
 * into line. Typing takes the same round trip, but refresh() then finds the text already equal and
 * leaves the editor alone. The observer is registered last, followed by one direct refresh() for
 * the initial state.
 */
#include "ui/settings/TranscriptionPromptSection.h"

#include "core/SettingsKeys.h"
#include "platform/base/UserDefaults.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/PlainTextButton.h"
#include "ui/settings/PromptPreset.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCardSpacing = 8;
constexpr int kEditorInset = 8;
constexpr qreal kEditorRadius = 8;

// The editor's frame: the control background in a rounded rectangle with the edge of a field, the text
// inset 8 pixels.
class PromptEditorFrame : public QWidget {
public:
    // The layout reparents the editor to this frame, so the frame owns it from here on.
    explicit PromptEditorFrame(QPlainTextEdit* editor) {
        setMinimumHeight(TranscriptionPromptSection::kEditorMinHeight);
        setMaximumHeight(TranscriptionPromptSection::kEditorMaxHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(kEditorInset, kEditorInset, kEditorInset, kEditorInset);
        layout->addWidget(editor);
    }

    // The width comes from the layout, while the height is fixed at 84, between the minimum of 60
    // and the maximum of 120, so the editor's own taller or shorter hint does not decide it.
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), 84}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 1 pixel wide is centred on its path, so the path moves in by half a pixel. For a
        // height of 84 it runs from 0.5 to 83.5, and the line fills the outermost pixel rows
        // instead of being clipped or blurred.
        const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The edge of a field, which a user must find: the control edge, not the separator's hairline.
        painter.setPen(QPen(QVColors::controlEdge(palette()), 1.0));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(plate, kEditorRadius, kEditorRadius);
    }
};

}  // namespace

TranscriptionPromptSection::TranscriptionPromptSection(UserDefaults& defaults, QWidget* parent)
    : SettingsSection(QStringLiteral("transcriptionPrompt"), QStringLiteral("Transcription Prompt"),
                      QStringLiteral("text.bubble"),
                      QStringLiteral("Guide the AI with context or instructions to improve accuracy"), parent),
      m_defaults(defaults),
      m_editor(new QPlainTextEdit),
      m_clear(new PlainTextButton(QStringLiteral("Clear"), TextStyle::caption,
                                  [](const QPalette& palette) { return QVColors::hue(QVColors::Hue::red, palette); })) {
    content()->setSpacing(kCardSpacing);

    auto* presetRow = new QHBoxLayout;
    presetRow->setSpacing(6);
    presetRow->addWidget(new TextLabel(QStringLiteral("Preset:"), TextStyle::subheadline, QVColors::Tone::secondary), 0,
                         Qt::AlignVCenter);
    for (const PromptPreset& preset : PromptPreset::all()) {
        auto* button = new QPushButton(preset.name);
        button->setObjectName(QStringLiteral("preset-") + preset.name);
        TextStyles::apply(button, TextStyle::callout);
        // The preset is captured by copy because the loop's reference ends with its iteration. The
        // click writes just the store; the editor's text and the highlight follow through
        // refresh().
        connect(button, &QPushButton::clicked, this,
                [this, preset] { m_defaults.setString(SettingsKeys::transcriptionPrompt, preset.prompt); });
        m_presets << button;
        presetRow->addWidget(button, 0, Qt::AlignVCenter);
    }
    presetRow->addStretch(1);
    content()->addLayout(presetRow);

    m_editor->setObjectName(QStringLiteral("promptEditor"));
    m_editor->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave the editor.
    m_editor->setTabChangesFocus(true);
    m_editor->setAccessibleName(QStringLiteral("Transcription Prompt"));
    TextStyles::apply(m_editor, TextStyle::body);
    // The frame behind it shows through.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    content()->addWidget(new PromptEditorFrame(m_editor));
    // Every edit is stored as typed, spaces and all.
    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { m_defaults.setString(SettingsKeys::transcriptionPrompt, m_editor->toPlainText()); });

    auto* tip = new TextLabel(QStringLiteral("Tip: Add names, jargon, or formatting rules. The AI uses this as context "
                                             "for every transcription."),
                              TextStyle::caption, QVColors::Tone::secondary);
    tip->setWordWrap(true);
    content()->addWidget(tip);

    m_clear->setObjectName(QStringLiteral("clearPrompt"));
    // Stores an empty string and leaves it to refresh() to empty the editor and hide this button.
    connect(m_clear, &QAbstractButton::clicked, this,
            [this] { m_defaults.setString(SettingsKeys::transcriptionPrompt, QString()); });
    content()->addWidget(m_clear, 0, Qt::AlignLeft);

    m_defaults.observe(SettingsKeys::transcriptionPrompt, this, [this] { refresh(); });
    // Fills the controls from the stored prompt at once, without waiting for a first change.
    refresh();
}

QString TranscriptionPromptSection::storedPrompt() const {
    return m_defaults.string(SettingsKeys::transcriptionPrompt,
                             SettingsKeys::stringDefault(SettingsKeys::transcriptionPrompt));
}

// Compares the button's visible label exactly, case included, and gives null for an unknown name.
QAbstractButton* TranscriptionPromptSection::presetButton(const QString& name) const {
    for (QAbstractButton* button : m_presets) {
        if (button->text() == name) {
            return button;
        }
    }
    return nullptr;
}

// The comparison is exact and the first match wins. One extra space typed after a preset's text is
// enough to lose the highlight, and removing it brings the highlight back.
QString TranscriptionPromptSection::highlightedPreset() const {
    const QString prompt = storedPrompt();
    for (const PromptPreset& preset : PromptPreset::all()) {
        if (preset.prompt == prompt) {
            return preset.name;
        }
    }
    return {};
}

void TranscriptionPromptSection::changeEvent(QEvent* event) {
    SettingsSection::changeEvent(event);
    // refresh() writes fixed colours into the buttons' palettes, so they have to be worked out
    // again when the theme changes.
    if (Appearance::isPaletteChange(event)) {
        refresh();
    }
}

void TranscriptionPromptSection::refresh() {
    const QString prompt = storedPrompt();
    // An outside change replaces the text; the editor's own edit is already there, and keeps its cursor.
    if (m_editor->toPlainText() != prompt) {
        // setPlainText() emits textChanged, which would write the prompt straight back to the
        // store and set off another refresh. The block ends with this scope, before the buttons
        // are updated.
        const QSignalBlocker quiet(m_editor);
        m_editor->setPlainText(prompt);
    }
    const QString highlighted = highlightedPreset();
    for (QAbstractButton* button : m_presets) {
        const bool tinted = button->text() == highlighted;
        // Starting from the application's palette, not the button's current one, drops the tint of
        // a preset that is no longer in use.
        QPalette colours = QApplication::palette();
        if (tinted) {
            colours.setColor(QPalette::Button, QVColors::accent(colours));
            colours.setColor(QPalette::ButtonText, colours.color(QPalette::HighlightedText));
        }
        button->setPalette(colours);
        button->setProperty("highlighted", tinted);
    }
    m_clear->setVisible(!prompt.isEmpty());
}
