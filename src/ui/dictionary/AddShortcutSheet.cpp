#include "ui/dictionary/AddShortcutSheet.h"

#include "cleanup/RuleChanges.h"
#include "cleanup/TextCharacters.h"
#include "cleanup/WordReplacement.h"
#include "ui/common/ButtonStyle.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 20;
constexpr int kSpacing = 16;
constexpr int kBlockSpacing = 4;
constexpr qreal kBorderOpacity = 0.3;

}  // namespace

AddShortcutSheet::AddShortcutSheet(ModelContext& context, QWidget* parent)
    : SheetDialog(QStringLiteral("Add Shortcut"), kWidth, kMargin, kSpacing, parent),
      m_context(context),
      m_keyword(makeField(QStringLiteral("e.g. my email"))),
      m_expansion(new QPlainTextEdit),
      m_cancel(makePlainButton(QStringLiteral("Cancel"))),
      m_add(makeProminentButton(QStringLiteral("Add Shortcut"))) {
    addTitle(QStringLiteral("Add Shortcut"), TextStyle::headline);

    QVBoxLayout* keyword = addBlock(kBlockSpacing);
    keyword->addWidget(new TextLabel(QStringLiteral("Say this:"), TextStyle::caption, QVColors::Tone::secondary));
    keyword->addWidget(m_keyword);

    QVBoxLayout* expansion = addBlock(kBlockSpacing);
    expansion->addWidget(new TextLabel(QStringLiteral("Insert this:"), TextStyle::caption, QVColors::Tone::secondary));
    m_expansion->setMinimumHeight(kEditorMinimumHeight);
    m_expansion->setMaximumHeight(kEditorMaximumHeight);
    m_expansion->setFont(TextStyles::font(TextStyle::body, QFont::Normal, FontDesign::monospaced));
    m_expansion->setTabChangesFocus(true);
    m_expansion->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; }")
                                   .arg(ButtonStyle::css(QVColors::withAlpha(
                                       QVColors::tone(QVColors::Tone::secondary, palette()), kBorderOpacity))));
    expansion->addWidget(m_expansion);

    column()->addWidget(errorLabel());
    addButtonRow(m_cancel, m_add);

    connect(m_keyword, &QLineEdit::textChanged, this, &AddShortcutSheet::updateAddEnabled);
    connect(m_expansion, &QPlainTextEdit::textChanged, this, &AddShortcutSheet::updateAddEnabled);
    connect(m_add, &QPushButton::clicked, this, &AddShortcutSheet::addShortcut);
    updateAddEnabled();
    m_keyword->setFocus();
}

void AddShortcutSheet::updateAddEnabled() {
    m_add->setEnabled(!TextCharacters::trimmedWhiteSpace(m_keyword->text()).isEmpty() &&
                      !TextCharacters::trimmedWhiteSpace(m_expansion->toPlainText()).isEmpty());
}

void AddShortcutSheet::addShortcut() {
    const QString keyword = TextCharacters::trimmedWhiteSpace(m_keyword->text());
    const QString expansion = TextCharacters::trimmedWhiteSpace(m_expansion->toPlainText());
    if (keyword.isEmpty() || expansion.isEmpty()) {
        return;
    }
    RuleChanges changes(m_context);
    changes.insert(std::make_unique<WordReplacement>(keyword, expansion, WordReplacement::Source::shortcut));
    if (const auto saved = changes.save(); !saved) {
        showError(QStringLiteral("Failed to save: ") + saved.error().description);
        return;
    }
    accept();
}
