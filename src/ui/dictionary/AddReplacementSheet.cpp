#include "ui/dictionary/AddReplacementSheet.h"

#include "cleanup/RuleChanges.h"
#include "cleanup/TextCharacters.h"
#include "cleanup/WordReplacement.h"
#include "ui/common/CapsuleBadge.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/dictionary/CommonPhraseWarning.h"
#include "ui/dictionary/RuleFields.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kPreviewSpacing = 6;
constexpr int kPreviewExtra = 4;
constexpr int kChipSpacing = 6;
constexpr int kChipPaddingX = 8;
constexpr int kChipPaddingY = 4;
constexpr int kSmallFontPixels = 11;
constexpr qreal kChipFillOpacity = 0.1;

}  // namespace

AddReplacementSheet::AddReplacementSheet(ModelContext& context, QWidget* parent)
    : SheetDialog(QStringLiteral("Add Word Replacement"), parent),
      m_context(context),
      m_original(makeField(QStringLiteral("e.g., gonna, gotta, wanna"))),
      m_replacement(makeField(QStringLiteral("e.g., going to"))),
      m_countRow(new QHBoxLayout),
      m_warning(new CommonPhraseWarning(CommonPhraseWarning::Wording::replacement)),
      m_caption(new TextLabel(QString(), TextStyle::caption, QVColors::Tone::secondary)),
      m_preview(new QWidget),
      m_chips(new QHBoxLayout),
      m_cancel(makePlainButton(QStringLiteral("Cancel"))),
      m_add(makeProminentButton(QStringLiteral("Add"))) {
    addTitle(QStringLiteral("Add Word Replacement"));

    QVBoxLayout* trigger = addBlock(kRuleFieldSpacing);
    m_countRow->setContentsMargins(0, 0, 0, 0);
    m_countRow->addWidget(new TextLabel(QStringLiteral("Original Word/Phrase"), TextStyle::headline));
    m_countRow->addStretch(1);
    m_badge = new CapsuleBadge(QString(), QVColors::accent(palette()), Qt::white,
                               TextStyles::systemFont(kSmallFontPixels, QFont::Medium));
    m_badge->hide();
    m_countRow->addWidget(m_badge);
    trigger->addLayout(m_countRow);
    trigger->addWidget(m_original);
    trigger->addWidget(new TextLabel(QStringLiteral("Separate multiple words with commas for batch entry"),
                                     TextStyle::caption, QVColors::Tone::tertiary));
    trigger->addWidget(m_warning);

    QVBoxLayout* replacement = addFieldBlock(QStringLiteral("Replacement Word/Phrase"));
    replacement->addWidget(m_replacement);
    m_caption->hide();
    replacement->addWidget(m_caption);

    auto* preview = new QVBoxLayout(m_preview);
    preview->setContentsMargins(0, kPreviewExtra, 0, kPreviewExtra);
    preview->setSpacing(kPreviewSpacing);
    preview->addWidget(new TextLabel(QStringLiteral("Preview"), TextStyle::caption, QVColors::Tone::secondary));
    auto* strip = new QScrollArea;
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->viewport()->setAutoFillBackground(false);
    auto* chips = new QWidget;
    chips->setAutoFillBackground(false);
    chips->setLayout(m_chips);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(kChipSpacing);
    m_chips->addStretch(1);
    strip->setWidget(chips);
    const int chipHeight =
        QFontMetrics(TextStyles::systemFont(kSmallFontPixels, QFont::Normal, FontDesign::monospaced)).height() +
        2 * kChipPaddingY;
    strip->setFixedHeight(chipHeight);
    preview->addWidget(strip);
    m_preview->hide();
    column()->addWidget(m_preview);

    column()->addWidget(errorLabel());
    addButtonRow(m_cancel, m_add);

    connect(m_original, &QLineEdit::textChanged, this, &AddReplacementSheet::refresh);
    connect(m_replacement, &QLineEdit::textChanged, this, &AddReplacementSheet::refresh);
    connect(m_add, &QPushButton::clicked, this, &AddReplacementSheet::addReplacement);
    refresh();
    m_original->setFocus();
}

QStringList AddReplacementSheet::parsedOriginals(const QString& originalText) {
    return RuleFields::triggers(originalText);
}

QStringList AddReplacementSheet::parsedOriginals() const {
    return parsedOriginals(m_original->text());
}

void AddReplacementSheet::refresh() {
    const QStringList entries = parsedOriginals();
    const auto count = entries.size();
    const bool batch = count >= 2;

    m_badge->setText(QStringLiteral("%1 entries").arg(count));
    m_badge->setColours(QVColors::accent(palette()), Qt::white);
    m_badge->setVisible(batch);
    m_caption->setText(QStringLiteral("All %1 words will be replaced with this text").arg(count));
    m_caption->setVisible(batch);

    // The layout hands back its item for each chip: the item is ours to free as well as the chip.
    while (m_chips->count() > 1) {
        std::unique_ptr<QLayoutItem> item(m_chips->takeAt(0));
        delete item->widget();
    }
    if (batch) {
        const QFont mono = TextStyles::systemFont(kSmallFontPixels, QFont::Normal, FontDesign::monospaced);
        for (qsizetype i = 0; i < count; ++i) {
            auto* chip =
                new CapsuleBadge(entries[i], QVColors::withAlpha(QVColors::accent(palette()), kChipFillOpacity),
                                 QVColors::tone(QVColors::Tone::primary, palette()), mono);
            chip->setPadding(kChipPaddingX, kChipPaddingY);
            m_chips->insertWidget(static_cast<int>(i), chip);
        }
    }
    m_preview->setVisible(batch);

    m_warning->check(entries);
    m_add->setText(batch ? QStringLiteral("Add %1 Entries").arg(count) : QStringLiteral("Add"));
    // As typed: a replacement of spaces enables the button, and the press then explains what is missing.
    m_add->setEnabled(!entries.isEmpty() && !m_replacement->text().isEmpty());
    fitHeight();
}

void AddReplacementSheet::addReplacement() {
    const QString replacement = TextCharacters::trimmedSpacesAndTabs(m_replacement->text());
    const QStringList entries = parsedOriginals();
    if (entries.isEmpty() || replacement.isEmpty()) {
        showError(QStringLiteral("Both fields are required"));
        return;
    }
    if (RuleFields::isReplacementTooLong(replacement)) {
        showError(RuleFields::replacementTooLongMessage());
        return;
    }
    RuleChanges changes(m_context);
    for (const QString& entry : entries) {
        changes.insert(std::make_unique<WordReplacement>(entry, replacement, WordReplacement::Source::manual));
    }
    if (const auto saved = changes.save(); !saved) {
        showError(QStringLiteral("Failed to save: ") + saved.error().description);
        return;
    }
    accept();
}

QString AddReplacementSheet::countBadgeText() const {
    return m_badge->isHidden() ? QString() : m_badge->text();
}

QString AddReplacementSheet::replacementCaption() const {
    return m_caption->isHidden() ? QString() : m_caption->text();
}

QStringList AddReplacementSheet::previewChips() const {
    QStringList chips;
    if (m_preview->isHidden()) {
        return chips;
    }
    for (int i = 0; i < m_chips->count(); ++i) {
        if (auto* chip = qobject_cast<CapsuleBadge*>(m_chips->itemAt(i)->widget())) {
            chips.push_back(chip->text());
        }
    }
    return chips;
}

QString AddReplacementSheet::warningText() const {
    return m_warning->text();
}
