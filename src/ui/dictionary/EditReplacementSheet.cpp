#include "ui/dictionary/EditReplacementSheet.h"

#include "cleanup/RuleChanges.h"
#include "cleanup/TextCharacters.h"
#include "cleanup/WordReplacement.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/dictionary/CommonPhraseWarning.h"
#include "ui/dictionary/RuleFields.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

EditReplacementSheet::EditReplacementSheet(WordReplacement* replacement, ModelContext& context, QWidget* parent)
    : SheetDialog(QStringLiteral("Edit Word Replacement"), parent),
      m_replacement(replacement),
      m_context(context),
      m_original(makeField(QStringLiteral("e.g., gonna"))),
      m_replacementField(makeField(QStringLiteral("e.g., going to"))),
      m_warning(new CommonPhraseWarning(CommonPhraseWarning::Wording::replacement)),
      m_cancel(makePlainButton(QStringLiteral("Cancel"))),
      m_save(makeProminentButton(QStringLiteral("Save"))) {
    addTitle(QStringLiteral("Edit Word Replacement"));

    QVBoxLayout* trigger = addFieldBlock(QStringLiteral("Original Word/Phrase"));
    trigger->addWidget(m_original);
    trigger->addWidget(m_warning);

    QVBoxLayout* block = addFieldBlock(QStringLiteral("Replacement Word/Phrase"));
    block->addWidget(m_replacementField);

    column()->addWidget(errorLabel());
    addButtonRow(m_cancel, m_save);

    if (m_replacement) {
        // A voice shortcut found by the search is edited here too: its advice is a shortcut's.
        if (m_replacement->source() == WordReplacement::Source::shortcut) {
            m_warning->setWording(CommonPhraseWarning::Wording::shortcut);
        }
        m_original->setText(m_replacement->originalText());
        m_replacementField->setText(m_replacement->replacementText());
    }
    connect(m_original, &QLineEdit::textChanged, this, &EditReplacementSheet::refresh);
    connect(m_replacementField, &QLineEdit::textChanged, this, &EditReplacementSheet::refresh);
    connect(m_save, &QPushButton::clicked, this, &EditReplacementSheet::saveChanges);
    refresh();
    m_original->setFocus();
}

void EditReplacementSheet::refresh() {
    // Each comma-separated variant is a trigger of its own, as in the add sheet: the warning names the
    // variant that may fire, and its advice is a trigger, not the whole list with "insert" before it.
    m_warning->check(RuleFields::triggers(m_original->text()));
    m_save->setEnabled(!m_original->text().isEmpty() && !m_replacementField->text().isEmpty());
    fitHeight();
}

void EditReplacementSheet::saveChanges() {
    const QString original = TextCharacters::trimmedSpacesAndTabs(m_original->text());
    const QString replacement = TextCharacters::trimmedSpacesAndTabs(m_replacementField->text());
    if (RuleFields::triggers(original).isEmpty() || replacement.isEmpty()) {
        showError(QStringLiteral("Both fields are required"));
        return;
    }
    if (RuleFields::isReplacementTooLong(replacement)) {
        showError(RuleFields::replacementTooLongMessage());
        return;
    }
    if (!m_replacement || m_replacement->isDeleted()) {
        // Deleted elsewhere while the sheet was open: there is nothing left to change.
        reject();
        return;
    }
    RuleChanges changes(m_context);
    changes.setTexts(m_replacement, original, replacement);
    if (const auto saved = changes.save(); !saved) {
        showError(QStringLiteral("Failed to save: ") + saved.error().description);
        return;
    }
    accept();
}

QString EditReplacementSheet::warningText() const {
    return m_warning->text();
}
