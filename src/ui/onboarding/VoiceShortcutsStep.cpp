#include "ui/onboarding/VoiceShortcutsStep.h"

#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/OnboardingColors.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/SuccessBadge.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kVoiceShortcutsStepSpacing = 16;
constexpr int kVoiceShortcutsStepRowSpacing = 12;
constexpr int kVoiceShortcutsStepBodyPixels = 11;
constexpr int kTriggerPixels = 11;
constexpr int kTriggerWidth = 150;
// The arrow's stroke fills two thirds of its square: at this size it is as wide as the letters beside it.
constexpr int kArrowPixels = 14;
// The spoken words sit on a faint green chip, set apart from the sentences like a keyword.
constexpr int kChipAlpha = 26;
constexpr int kChipRadius = 6;
constexpr int kChipPaddingX = 8;
constexpr int kChipPaddingY = 3;
constexpr int kFieldPixels = 13;
}  // namespace

VoiceShortcutsStep::VoiceShortcutsStep(OnboardingModel& model, QWidget* parent)
    : StepPage(model, kVoiceShortcutsStepSpacing, parent) {
    setObjectName(QStringLiteral("voiceShortcutsStep"));
    addHeader(QStringLiteral("text.badge.plus"), OnboardingModel::StepHue::green, QStringLiteral("Voice Shortcuts"));
    // Voice shortcuts live on the Dictionary page: the pointer names it.
    addBody(
        QStringLiteral("Say a keyword while recording to insert longer text. Fill in any you\u2019d like \u2014 you "
                       "can always add more on the Dictionary page."),
        kVoiceShortcutsStepBodyPixels)
        ->setBalancedWrap(true);

    auto* rows = new QWidget(this);
    auto* rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(kVoiceShortcutsStepRowSpacing);
    QList<TextLabel*> labels;
    for (int i = 0; i < static_cast<int>(OnboardingModel::shortcutTriggers.size()); ++i) {
        const QString& trigger = OnboardingModel::shortcutTriggers.at(static_cast<size_t>(i));
        auto* row = new QHBoxLayout;
        row->setSpacing(kVoiceShortcutsStepRowSpacing);
        auto* label =
            new TextLabel(QStringLiteral("Say \"%1\"").arg(trigger), TextStyle::caption, QVColors::Tone::primary, rows);
        label->setSystemFont(kTriggerPixels, QFont::Medium, FontDesign::monospaced);
        label->setObjectName(QStringLiteral("trigger"));
        labels.append(label);
        row->addWidget(label);
        // The arrow grows with the words beside it.
        auto* arrow = new SymbolView(QStringLiteral("arrow.right"), kArrowPixels, rows);
        arrow->setTone(QVColors::Tone::secondary);
        row->addWidget(arrow);
        auto* field = new QLineEdit(rows);
        field->setFont(TextStyles::systemFont(kFieldPixels));
        field->setPlaceholderText(placeholders.at(static_cast<size_t>(i)));
        field->setAccessibleName(trigger);
        field->setText(model.shortcutText(i));
        connect(field, &QLineEdit::textEdited, this,
                [this, i](const QString& text) { this->model().setShortcutText(i, text); });
        row->addWidget(field, 1);
        m_fields.at(static_cast<size_t>(i)) = field;
        rowsColumn->addLayout(row);
    }
    // Heard on the rows: a label with a style sheet of its own is not told that the appearance changed. Set
    // before the column is measured, which takes the chips' padding.
    OnboardingColors::followPalette(rows, [rows, labels] {
        const QPalette& palette = rows->palette();
        const QColor green = QVColors::hue(QVColors::Hue::green, palette);
        const QColor chip(green.red(), green.green(), green.blue(), kChipAlpha);
        // The chip's green dims the green words on it, and at this size their strokes show lighter than their
        // ink: the words deepen until they read on the chip over the window and over the step's orbs.
        QList<QColor> chips;
        for (const QColor& surface : OnboardingColors::pageSurfaces(palette, green)) {
            chips << QVColors::over(chip, surface);
        }
        const QColor ink = OnboardingColors::readableOn(green, chips, palette, QVColors::kSmallTextContrast);
        for (TextLabel* label : labels) {
            label->setStyleSheet(QStringLiteral("#trigger { background: rgba(%1, %2, %3, %4); border-radius: %5px; "
                                                "padding: %6px %7px; }")
                                     .arg(chip.red())
                                     .arg(chip.green())
                                     .arg(chip.blue())
                                     .arg(chip.alpha())
                                     .arg(TextStyles::scaled(kChipRadius))
                                     .arg(TextStyles::scaled(kChipPaddingY))
                                     .arg(TextStyles::scaled(kChipPaddingX)));
            // After the style sheet, which gives the label a palette of its own again.
            label->setColour(ink);
        }
    });
    // The three triggers share one size and one column, as wide as the longest needs: none is set smaller
    // than the others or cut.
    int triggerWidth = TextStyles::scaled(kTriggerWidth);
    for (const TextLabel* label : labels) {
        triggerWidth = std::max(triggerWidth, label->sizeHint().width());
    }
    for (TextLabel* label : labels) {
        label->setFixedWidth(triggerWidth);
    }
    column()->addWidget(rows);
    addActionWidget(rows);

    auto* caption = new TextLabel(
        QStringLiteral("Say \"insert my email\" while recording and your email address appears. The \"insert\" keeps "
                       "it from firing when you just say \"my email\" in a sentence."),
        TextStyle::caption, QVColors::Tone::secondary, this);
    caption->setWordWrap(true);
    caption->setBalancedWrap(true);
    caption->setAlignment(Qt::AlignCenter);
    column()->addWidget(caption);
    m_badge = addSuccessBadge(QStringLiteral("Shortcuts saved!"));
    m_error = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::primary, this);
    OnboardingColors::tint(m_error, QVColors::Hue::red);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    column()->addWidget(m_error);
    refresh();
}

void VoiceShortcutsStep::refresh() {
    m_badge->setShown(model().shortcutsSaved());
    m_error->setText(model().shortcutsError());
    m_error->setVisible(!model().shortcutsError().isEmpty());
}
