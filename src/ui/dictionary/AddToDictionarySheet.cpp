#include "ui/dictionary/AddToDictionarySheet.h"

#include "cleanup/WordReplacement.h"
#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

QUELVOX_LOGGING_CATEGORY(lcAddToDictionarySheet, "AddToDictionarySheet")

namespace {
constexpr int kFieldWidth = 320;
const QColor kErrorColor(0xd8, 0x3b, 0x3b);  // readable on the light and the dark palette
}  // namespace

AddToDictionarySheet::AddToDictionarySheet(const QString& originalWord, ModelContext& modelContext, QWidget* parent)
    : QDialog(parent),
      m_modelContext(modelContext),
      m_original(new QLineEdit(originalWord, this)),
      m_replacement(new QLineEdit(this)),
      m_error(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Add to Dictionary"));
    setObjectName(QStringLiteral("addToDictionarySheet"));

    auto* heading = new QLabel(QStringLiteral("Add to Dictionary"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    heading->setFont(headingFont);
    auto* explanation =
        new QLabel(QStringLiteral("Quelvox writes the replacement whenever it hears the original."), this);
    explanation->setWordWrap(true);

    m_original->setMinimumWidth(kFieldWidth);
    m_replacement->setPlaceholderText(QStringLiteral("What to write instead"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Original:"), m_original);
    form->addRow(QStringLiteral("Replacement:"), m_replacement);

    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, kErrorColor);
    m_error->setPalette(errorPalette);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();

    auto* buttons = new QDialogButtonBox(this);
    m_add = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_add->setDefault(true);
    // Add is not tied to accept(): the sheet closes only after a successful save.
    connect(m_add, &QPushButton::clicked, this, &AddToDictionarySheet::add);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_original, &QLineEdit::textChanged, this, &AddToDictionarySheet::updateAddEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(explanation);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    updateAddEnabled();
    m_replacement->setFocus();
}

QString AddToDictionarySheet::errorText() const {
    return m_error->isHidden() ? QString() : m_error->text();
}

void AddToDictionarySheet::updateAddEnabled() {
    m_add->setEnabled(!m_original->text().trimmed().isEmpty());
}

void AddToDictionarySheet::add() {
    // The field shows exactly what was asked for, stray spaces included; the rule keeps only the words,
    // since padding would stop it from ever matching at a sentence's end.
    const QString original = m_original->text().trimmed();
    const QString replacement = m_replacement->text().trimmed();
    if (original.isEmpty()) {
        return;
    }
    auto* rule = m_modelContext.insert(
        std::make_unique<WordReplacement>(original, replacement, WordReplacement::Source::manual));
    const ModelResult<void> saved = m_modelContext.save();
    if (!saved) {
        // Dropped again so that a retry adds this one rule, not a second copy beside it.
        m_modelContext.remove(rule);
        qCWarning(lcAddToDictionarySheet) << "could not save the dictionary rule:" << saved.error().description;
        showError(QStringLiteral("The word could not be added: %1").arg(saved.error().description));
        return;
    }
    qCInfo(lcAddToDictionarySheet) << "added a dictionary rule; original" << privateText(original) << "replacement"
                                   << privateText(replacement);
    accept();
}

void AddToDictionarySheet::showError(const QString& message) {
    m_error->setText(message);
    m_error->show();
}
