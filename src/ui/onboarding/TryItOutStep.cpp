#include "ui/onboarding/TryItOutStep.h"

#include "core/NoWordsStory.h"
#include "ui/common/Card.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/CauseNote.h"
#include "ui/onboarding/DefaultModelInstaller.h"
#include "ui/onboarding/DownloadRing.h"
#include "ui/onboarding/GradientHeadline.h"
#include "ui/onboarding/MicrophoneTrouble.h"
#include "ui/onboarding/ModelChoices.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/SuccessBadge.h"
#include "ui/settings/PlainTextButton.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

namespace {
constexpr int kTryItOutStepSideMargin = 24;
constexpr int kTryItOutStepSpacing = 12;  // the design's 20 does not leave the editor room in the frame
constexpr int kTryItOutStepRowSpacing = 6;
constexpr int kKeyLabelPixels = 13;
constexpr int kEditorPixels = 15;
// Room between the caret and the placeholder's first letter.
constexpr int kPlaceholderInset = 3;
// Four lines of the editor's 15-pixel type. The design's 120 does not fit: the wizard's frame is a fixed
// 576 high, and with this desktop's fonts the step already fills it at 96 (the skip line sits right
// above Back and Get Started); a longer first dictation scrolls in the editor.
constexpr int kEditorHeight = 96;
// Three lines while the ways to a model stand under it: nothing can be dictated into it until one is chosen.
constexpr int kEditorHeightBesideChoices = 72;
constexpr int kCardWidth = 480;
constexpr int kCardPadding = 14;
constexpr int kSuggestionSpacing = 8;
constexpr int kSuggestionPixels = 15;
constexpr int kNoticeSpacing = 8;

// Why no model can run yet, as far as the first run knows.
QString whyNoModel(const OnboardingModel& model) {
    const DefaultModelInstaller& installer = model.installer();
    if (installer.isDownloading()) {
        return QStringLiteral("The model is still downloading (%1%). Wait for it, or choose one of these now.")
            .arg(DownloadRing::percent(installer.progress()));
    }
    if (installer.error()) {
        return QStringLiteral("The model download did not complete: it needs the internet once.");
    }
    return QStringLiteral("No model was downloaded. Choose one of these to dictate now.");
}
}  // namespace

TryItOutStep::TryItOutStep(OnboardingModel& model, QWidget* parent) : StepPage(model, kTryItOutStepSpacing, parent) {
    setObjectName(QStringLiteral("tryItOutStep"));
    // The instruction is one line around the key's name: it needs more of the frame's width.
    setSideMargin(kTryItOutStepSideMargin);
    addHeader(QStringLiteral("waveform.badge.checkmark"), OnboardingModel::StepHue::accent,
              QStringLiteral("Let's Test Your Setup!"));

    auto* instruction = new QWidget(this);
    auto* row = new QHBoxLayout(instruction);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kTryItOutStepRowSpacing);
    row->addStretch(1);
    // One size below the body's: at the body's size the line is wider than the frame with this desktop's fonts.
    m_before = new TextLabel(QString(), TextStyle::callout, QVColors::Tone::secondary);
    row->addWidget(m_before);
    m_key = new TextLabel(QString(), TextStyle::body, QVColors::Tone::primary);
    m_key->setObjectName(QStringLiteral("tryItOutKey"));
    m_key->setSystemFont(kKeyLabelPixels, QFont::DemiBold);
    m_key->setContentsMargins(TextStyles::scaled(10), TextStyles::scaled(5), TextStyles::scaled(10),
                              TextStyles::scaled(5));
    OnboardingColors::followPalette(m_key, [this] {
        m_key->setStyleSheet(QStringLiteral("#tryItOutKey { background: palette(base); border: 1px solid %1; "
                                            "border-radius: %2px; }")
                                 .arg(QVColors::controlEdge(palette()).name())
                                 .arg(TextStyles::scaled(7)));
    });
    row->addWidget(m_key);
    m_after = new TextLabel(QString(), TextStyle::callout, QVColors::Tone::secondary);
    row->addWidget(m_after);
    row->addStretch(1);
    column()->addWidget(instruction);
    addActionWidget(instruction);

    auto* card = new Card(this);
    m_card = card;
    // The card is the field the dictation lands in: its edge is a control's, found at a glance on the glow.
    card->setControlEdge(true);
    card->setFixedWidth(TextStyles::scaled(kCardWidth));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    m_editor = new QPlainTextEdit(card);
    m_editor->setObjectName(QStringLiteral("tryItOutEditor"));
    m_editor->setFont(TextStyles::systemFont(kEditorPixels));
    // The placeholder stands a little in from the caret's place, so the caret blinks before its first
    // letter, not across it (a text field's own placeholder starts exactly where the caret stands).
    m_placeholder = new TextLabel(placeholderText, TextStyle::body, QVColors::Tone::secondary, m_editor->viewport());
    m_placeholder->setObjectName(QStringLiteral("tryItOutPlaceholder"));
    m_placeholder->setFont(TextStyles::systemFont(kEditorPixels));
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    OnboardingColors::followPalette(m_placeholder, [this] {
        // The editor's field sits on a see-through card over the step's glow, lighter in places than any
        // surface the colours know: the placeholder starts from the secondary text's grey, not the fields'
        // fainter one, and moves toward the text's colour until it reads there as text.
        m_placeholder->setColour(
            QVColors::deepened(QVColors::tone(QVColors::Tone::secondary, palette()),
                               QVColors::cardSurfaces(palette()) << palette().color(QPalette::Base),
                               palette().color(QPalette::WindowText)));
    });
    m_editor->setAccessibleDescription(placeholderText);
    m_editor->setFixedHeight(TextStyles::scaled(kEditorHeight));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setTabChangesFocus(true);
    const auto placePlaceholder = [this] {
        const int margin = int(m_editor->document()->documentMargin());
        m_placeholder->adjustSize();
        m_placeholder->move(margin + m_editor->cursorWidth() + TextStyles::scaled(kPlaceholderInset), margin);
        m_placeholder->setVisible(m_editor->document()->isEmpty());
    };
    placePlaceholder();
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this, placePlaceholder] {
        placePlaceholder();
        this->model().setTryItOutText(m_editor->toPlainText());
    });
    connect(&model, &OnboardingModel::editorFocusRequested, m_editor,
            [this] { m_editor->setFocus(Qt::OtherFocusReason); });
    cardColumn->addWidget(m_editor);
    column()->addWidget(card, 0, Qt::AlignHCenter);
    addActionWidget(card);

    // A dictation that came to no words leaves the editor as empty as no dictation at all: the step says
    // what happened and what to try, in the place of the phrases to say.
    m_noWords = new CauseNote(this);
    m_noWords->setObjectName(QStringLiteral("noWords"));
    column()->addWidget(m_noWords);

    m_suggestions = new QWidget(this);
    auto* suggestions = new QVBoxLayout(m_suggestions);
    suggestions->setContentsMargins(0, 0, 0, 0);
    suggestions->setSpacing(kSuggestionSpacing);
    suggestions->addWidget(new TextLabel(QStringLiteral("Not sure what to say? Try one of these:"),
                                         TextStyle::subheadline, QVColors::Tone::secondary),
                           0, Qt::AlignHCenter);
    auto* phrases = new QVBoxLayout;
    phrases->setSpacing(kTryItOutStepRowSpacing);
    for (const QString& phrase : {QStringLiteral("“Hello, this is my first transcription.”"),
                                  QStringLiteral("“Remind me to pick up groceries tomorrow.”")}) {
        auto* label = new TextLabel(phrase, TextStyle::body, QVColors::Tone::secondary);
        QFont italic = TextStyles::systemFont(kSuggestionPixels);
        italic.setItalic(true);
        label->setFont(italic);
        phrases->addWidget(label);
    }
    auto* phraseRow = new QHBoxLayout;
    phraseRow->addStretch(1);
    phraseRow->addLayout(phrases);
    phraseRow->addStretch(1);
    suggestions->addLayout(phraseRow);
    column()->addWidget(m_suggestions);

    m_micTrouble = new MicrophoneTrouble(model, this);
    column()->addWidget(m_micTrouble);

    m_missing = new QWidget(this);
    m_missing->setObjectName(QStringLiteral("missingModel"));
    auto* notice = new QVBoxLayout(m_missing);
    notice->setContentsMargins(0, 0, 0, 0);
    notice->setSpacing(kNoticeSpacing);
    // What is missing leads, as on the model step; why, and the ways to a model, follow.
    m_missingNote = new CauseNote(m_missing);
    m_missingNote->setCause(QStringLiteral("No speech model yet"));
    notice->addWidget(m_missingNote);
    m_choices = new ModelChoices(model, m_missing);
    notice->addWidget(m_choices);
    column()->addWidget(m_missing);

    m_badge = addSuccessBadge(QStringLiteral("It works!"));
    // Skip and Get Started both close the guide, with or without a test: the words of Skip say it, and no
    // line under it claims that Get Started waits for one.
    m_skipRow = new QWidget(this);
    auto* skipRow = new QVBoxLayout(m_skipRow);
    skipRow->setContentsMargins(0, 0, 0, 0);
    // In the accent colour of the app's other text buttons: grey words read as a note, not as a way out.
    m_skip = new PlainTextButton(
        QStringLiteral("Skip — I'll test later"), TextStyle::callout,
        [](const QPalette& palette) { return QVColors::accentForeground(palette); }, QString(), m_skipRow);
    m_skip->setObjectName(QStringLiteral("skipTest"));
    m_skip->setToolTip(skipTooltip);
    connect(m_skip, &QAbstractButton::clicked, this, [this] { this->model().finish(); });
    skipRow->addWidget(m_skip, 0, Qt::AlignHCenter);
    column()->addWidget(m_skipRow);
    addActionWidget(m_skipRow);
    refresh();
}

TextLabel* TryItOutStep::missingModelReason() const {
    return m_missingNote->remedyLabel();
}

QString TryItOutStep::instructionText() const {
    QStringList words{m_before->text()};
    if (!m_key->isHidden()) {
        words << m_key->text();
    }
    words << m_after->text();
    words.removeAll(QString());
    return words.join(QLatin1Char(' '));
}

void TryItOutStep::showInstruction() {
    fillInstruction();
    // Without a key between them the words are one sentence in one label: two labels side by side leave a
    // gap wider than a space where the key would stand.
    if (m_key->isHidden()) {
        m_before->setText(instructionText());
        m_after->clear();
    }
    m_after->setVisible(!m_after->text().isEmpty());
}

void TryItOutStep::fillInstruction() {
    const RecordingKeyUse use = model().keyUse();
    // A shortcut of the desktop's own choosing has no name Quelvox knows: the words name it instead.
    const bool named = !use.name.isEmpty();
    m_key->setText(use.name);
    m_key->setVisible(named);
    if (!model().canTryDictation()) {
        // Nothing to try yet: the line says when the key will work, and asks for nothing.
        const bool noModel = !model().hasUsableModel();
        const bool noMicrophone = !model().micGranted();
        const QString when = noModel && noMicrophone ? QStringLiteral("Once a speech model and a microphone are ready,")
                             : noModel               ? QStringLiteral("Once a speech model is ready,")
                                                     : QStringLiteral("Once a microphone is ready,");
        m_before->setText(named ? when : when + QStringLiteral(" your shortcut"));
        m_after->setText(QStringLiteral("starts a dictation."));
        return;
    }
    m_before->setText(named ? QStringLiteral("Go ahead! Press") : QStringLiteral("Go ahead! Press your shortcut"));
    switch (use.press) {
    case RecordingKeyUse::Press::hold:
        m_after->setText(QStringLiteral("and speak. Let go when you’re finished talking."));
        break;
    case RecordingKeyUse::Press::toggle:
        m_after->setText(QStringLiteral("and speak. Press it again when you’re finished talking."));
        break;
    case RecordingKeyUse::Press::holdShortcut:
        m_after->setText(QStringLiteral("and keep it down as you speak. Let go when you’re finished."));
        break;
    }
}

void TryItOutStep::refresh() {
    showInstruction();
    const bool missing = model().showsMissingModel();
    const bool appears = missing && !m_showsMissing;
    m_showsMissing = missing;
    const bool tested = model().hasTestedHotkey();
    // A test that cannot run is no test: no "Let's Test" title, no box that cannot fill, no phrases to
    // say, and Get Started alone finishes, without a Skip that would do the same.
    const bool testable = model().canTryDictation() || tested;
    headline()->setText(testable ? QStringLiteral("Let's Test Your Setup!") : untestableHeadline);
    // Nothing has been tried, and nothing can be yet: no check on the step's icon until a dictation can run.
    setIconSymbol(testable ? QStringLiteral("waveform.badge.checkmark") : QStringLiteral("waveform"),
                  OnboardingModel::StepHue::accent);
    m_card->setVisible(testable);
    m_micTrouble->setVisible(!model().micGranted() && !tested);
    m_micTrouble->refresh();
    m_missing->setVisible(missing);
    const bool noWords = testable && !tested && model().tryItOutHadNoWords();
    if (noWords) {
        const NoWordsStory story = NoWordsStory::of(model().tryItOutSound());
        m_noWords->setCause(story.title);
        m_noWords->setRemedy(story.advice);
    }
    m_noWords->setVisible(noWords);
    m_suggestions->setVisible(testable && !missing && !noWords);
    m_editor->setFixedHeight(TextStyles::scaled(missing ? kEditorHeightBesideChoices : kEditorHeight));
    if (missing) {
        m_missingNote->setRemedy(whyNoModel(model()));
        // What System Speech is, said under the choices as on the model step, where the page has the room:
        // beside the editor (a test already taken) there is none for a third line of small print.
        m_choices->setExplained(!testable);
        m_choices->refresh();
    }
    // Nothing can be dictated into the editor yet: the keys go to the way out until a model is chosen,
    // which hands the focus back to the editor. A page that opens so gives it the focus as it shows.
    if (appears) {
        m_choices->focusSuggested();
    }
    m_badge->setShown(tested);
    m_skipRow->setVisible(testable && !tested);
}
