#include "ui/dictionary/AddToDictionarySheet.h"

#include "cleanup/RuleChanges.h"
#include "cleanup/TextCharacters.h"
#include "cleanup/WordReplacement.h"
#include "platform/base/Logging.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QUELVOX_LOGGING_CATEGORY(lcAddToDictionarySheet, "AddToDictionarySheet")

AddToDictionarySheet::AddToDictionarySheet(const QString& originalWord, ModelContext& modelContext, QWidget* parent)
    : SheetDialog(QStringLiteral("Add to Dictionary"), parent),
      m_originalWord(originalWord),
      m_modelContext(modelContext),
      m_original(makeField(QString())),
      m_replacement(makeField(QStringLiteral("Type the correct word or phrase"))),
      m_cancel(makePlainButton(QStringLiteral("Cancel"))),
      m_add(makeProminentButton(QStringLiteral("Add"))) {
    setObjectName(QStringLiteral("addToDictionarySheet"));
    addTitle(QStringLiteral("Add to Dictionary"));

    QVBoxLayout* original = addFieldBlock(QStringLiteral("Original"));
    m_original->setText(originalWord);
    m_original->setCursorPosition(0);
    // Not to be edited, but to be read: a read-only field keeps the word in the text colour, where a
    // disabled one would grey it out below what reads.
    m_original->setReadOnly(true);
    m_original->setFocusPolicy(Qt::NoFocus);
    original->addWidget(m_original);

    QVBoxLayout* replacement = addFieldBlock(QStringLiteral("Replace With"));
    replacement->addWidget(m_replacement);

    column()->addWidget(errorLabel());
    addButtonRow(m_cancel, m_add);

    connect(m_replacement, &QLineEdit::textChanged, this, &AddToDictionarySheet::updateAddEnabled);
    connect(m_add, &QPushButton::clicked, this, &AddToDictionarySheet::addToDictionary);
    updateAddEnabled();
    m_replacement->setFocus();
}

AddToDictionarySheet* AddToDictionarySheet::present(const QString& word, ModelContext& modelContext, QWidget* parent) {
    auto* sheet = new AddToDictionarySheet(word, modelContext, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

void AddToDictionarySheet::updateAddEnabled() {
    m_add->setEnabled(!TextCharacters::trimmedSpacesAndTabs(m_replacement->text()).isEmpty());
}

void AddToDictionarySheet::addToDictionary() {
    const QString replacement = TextCharacters::trimmedSpacesAndTabs(m_replacement->text());
    if (replacement.isEmpty()) {
        showError(QStringLiteral("Replacement text is required"));
        return;
    }
    RuleChanges changes(m_modelContext);
    changes.insert(std::make_unique<WordReplacement>(m_originalWord, replacement, WordReplacement::Source::manual));
    if (const auto saved = changes.save(); !saved) {
        showError(QStringLiteral("Failed to save: ") + saved.error().description);
        return;
    }
    qCInfo(lcAddToDictionarySheet) << "added a dictionary rule; original of" << m_originalWord.size()
                                   << "characters, replacement of" << replacement.size();
    accept();
}
