#include "ui/dictionary/AddShortcutSheet.h"

#include "cleanup/RuleChanges.h"
#include "cleanup/TextCharacters.h"
#include "cleanup/WordReplacement.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/dictionary/CommonPhraseWarning.h"
#include "ui/dictionary/RuleFields.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

AddShortcutSheet::AddShortcutSheet(ModelContext& context, QWidget* parent)
    : AddShortcutSheet(nullptr, context, parent) {}

AddShortcutSheet::AddShortcutSheet(WordReplacement* shortcut, ModelContext& context, QWidget* parent)
    : SheetDialog(shortcut ? QStringLiteral("Edit Shortcut") : QStringLiteral("Add Shortcut"), parent),
      m_shortcut(shortcut),
      m_context(context),
      m_keyword(makeField(QStringLiteral("e.g. my email"))),
      m_expansion(new QPlainTextEdit),
      m_cancel(makePlainButton(QStringLiteral("Cancel"))),
      m_add(makeProminentButton(shortcut ? QStringLiteral("Save") : QStringLiteral("Add Shortcut"))),
      m_warning(new CommonPhraseWarning(CommonPhraseWarning::Wording::shortcut)) {
    // The layout of every sheet that adds a rule: a voice shortcut is one.
    addTitle(shortcut ? QStringLiteral("Edit Shortcut") : QStringLiteral("Add Shortcut"));

    QVBoxLayout* keyword = addFieldBlock(QStringLiteral("Say this:"));
    keyword->addWidget(m_keyword);
    keyword->addWidget(m_warning);

    QVBoxLayout* expansion = addFieldBlock(QStringLiteral("Insert this:"));
    m_expansion->setMinimumHeight(kEditorMinimumHeight);
    m_expansion->setMaximumHeight(kEditorMaximumHeight);
    m_expansion->setFont(TextStyles::font(TextStyle::body, QFont::Normal, FontDesign::monospaced));
    m_expansion->setTabChangesFocus(true);
    // A box of several lines gets the air of one: its text stands clear of the border on every side, at
    // least as far in as the keyword's in its field, and more with a larger font.
    m_expansion->document()->setDocumentMargin(TextStyles::scaled(kEditorTextInset));
    expansion->addWidget(m_expansion);

    column()->addWidget(errorLabel());
    addButtonRow(m_cancel, m_add);

    connect(m_keyword, &QLineEdit::textChanged, this, &AddShortcutSheet::updateAddEnabled);
    connect(m_expansion, &QPlainTextEdit::textChanged, this, &AddShortcutSheet::updateAddEnabled);
    connect(m_add, &QPushButton::clicked, this, &AddShortcutSheet::addShortcut);
    if (m_shortcut) {
        m_keyword->setText(m_shortcut->originalText());
        m_expansion->setPlainText(m_shortcut->replacementText());
    }
    updateAddEnabled();
    m_keyword->setFocus();
}

void AddShortcutSheet::updateAddEnabled() {
    const QString keyword = TextCharacters::trimmedWhiteSpace(m_keyword->text());
    m_add->setEnabled(!RuleFields::triggers(m_keyword->text()).isEmpty() &&
                      !TextCharacters::trimmedWhiteSpace(m_expansion->toPlainText()).isEmpty());
    m_warning->check({keyword});
    fitHeight();
}

QString AddShortcutSheet::warningText() const {
    return m_warning->text();
}

QString AddShortcutSheet::keywordNoteText() const {
    return m_warning->noteText();
}

void AddShortcutSheet::addShortcut() {
    const QString keyword = TextCharacters::trimmedWhiteSpace(m_keyword->text());
    const QString expansion = TextCharacters::trimmedWhiteSpace(m_expansion->toPlainText());
    if (RuleFields::triggers(keyword).isEmpty() || expansion.isEmpty()) {
        return;
    }
    // An expansion is a replacement like any other: the same limit as the other sheets and the import.
    if (RuleFields::isReplacementTooLong(expansion)) {
        showError(RuleFields::replacementTooLongMessage());
        return;
    }
    RuleChanges changes(m_context);
    if (m_shortcut) {
        if (m_shortcut->isDeleted()) {
            // Deleted elsewhere while the sheet was open: there is nothing left to change.
            reject();
            return;
        }
        changes.setTexts(m_shortcut, keyword, expansion);
    } else {
        changes.insert(std::make_unique<WordReplacement>(keyword, expansion, WordReplacement::Source::shortcut));
    }
    if (const auto saved = changes.save(); !saved) {
        showError(QStringLiteral("Failed to save: ") + saved.error().description);
        return;
    }
    accept();
}
