#include "ui/dictionary/ShortcutsView.h"

#include "cleanup/RuleChanges.h"
#include "cleanup/WordReplacement.h"
#include "platform/base/Logging.h"
#include "platform/store/ModelChanges.h"
#include "platform/store/ModelContext.h"
#include "ui/common/Appearance.h"
#include "ui/common/ButtonStyle.h"
#include "ui/common/QVColors.h"
#include "ui/common/ReadFailureNote.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/dictionary/AddShortcutSheet.h"
#include "ui/dictionary/ReplacementListModel.h"
#include "ui/dictionary/ShortcutListView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

QUELVOX_LOGGING_CATEGORY(lcShortcutsView, "ShortcutsView")

ShortcutsView::ShortcutsView(ModelContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_stack(new QStackedWidget(this)),
      m_readFailure(new ReadFailureNote(QStringLiteral("Could not read the voice shortcuts"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_readFailure->setContentsMargins(kBarPadding, kBarPadding, kBarPadding, 0);
    layout->addWidget(m_readFailure);
    layout->addWidget(m_stack);
    m_empty = buildEmptyState();
    m_listPage = buildList();
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_listPage);
    connect(&m_context, &ModelContext::didSave, this, &ShortcutsView::handleSave);
    restyle();
    reload();
}

QWidget* ShortcutsView::buildEmptyState() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(kEmptySpacing);
    column->addStretch(1);
    auto* symbol = new SymbolView(QStringLiteral("text.badge.plus"), kEmptySymbolPixels);
    symbol->setTone(QVColors::Tone::secondary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral("No Shortcuts Yet"), TextStyle::headline), 0, Qt::AlignHCenter);
    auto* help = new TextLabel(QStringLiteral("Say a keyword while recording and it expands to the full text.\n"
                                              "For example, say \"my email\" to insert your email address."),
                               TextStyle::caption, QVColors::Tone::secondary);
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignHCenter);
    help->setMaximumWidth(kEmptyTextWidth);
    column->addWidget(help, 0, Qt::AlignHCenter);
    m_emptyAdd = new QPushButton(QStringLiteral("Add Shortcut"));
    connect(m_emptyAdd, &QPushButton::clicked, this, &ShortcutsView::presentAddSheet);
    column->addWidget(m_emptyAdd, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* ShortcutsView::buildList() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(kBarPadding, kBarPadding, kBarPadding, kBarPadding);
    bar->addStretch(1);
    m_barAdd = new QPushButton(QStringLiteral("Add Shortcut"));
    connect(m_barAdd, &QPushButton::clicked, this, &ShortcutsView::presentAddSheet);
    bar->addWidget(m_barAdd);
    column->addLayout(bar);
    m_list = new ShortcutListView;
    connect(m_list, &ShortcutListView::deleteRequested, this, &ShortcutsView::deleteShortcut);
    column->addWidget(m_list, 1);
    return page;
}

bool ShortcutsView::showsEmptyState() const {
    return m_stack->currentWidget() == m_empty;
}

QPushButton* ShortcutsView::addButton() const {
    return showsEmptyState() ? m_emptyAdd : m_barAdd;
}

void ShortcutsView::reload() {
    auto fetched = m_context.fetch<WordReplacement>(
        {.predicate = Predicate::equal(QStringLiteral("sourceRaw"),
                                       WordReplacement::sourceText(WordReplacement::Source::shortcut)),
         .sortBy = {{QStringLiteral("dateAdded"), SortDescriptor::Order::descending}}});
    if (!fetched) {
        // What is listed stays: the shortcuts are not gone because they could not be read.
        qCWarning(lcShortcutsView) << "Could not read the voice shortcuts:" << fetched.error().description;
        m_readFailure->show();
        if (!m_hasRead) {
            m_stack->setCurrentWidget(m_listPage);
        }
        return;
    }
    m_hasRead = true;
    m_readFailure->hide();
    m_shortcuts = std::move(fetched.value());
    m_list->listModel()->setFlat(m_shortcuts);
    m_stack->setCurrentWidget(m_shortcuts.empty() ? m_empty : m_listPage);
}

bool ShortcutsView::showsReadFailure() const {
    return !m_readFailure->isHidden();
}

void ShortcutsView::handleSave(const ModelChanges& changes) {
    if (changes.touches(WordReplacement::schema().name())) {
        reload();
    }
}

void ShortcutsView::presentAddSheet() {
    // One that closed this turn is deleted on the next: a new one may open already.
    if (const AddShortcutSheet* open = m_sheet.data(); open != nullptr && open->isVisible()) {
        return;
    }
    auto* sheet = new AddShortcutSheet(m_context, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
}

void ShortcutsView::deleteShortcut(WordReplacement* rule) {
    if (rule == nullptr) {
        return;
    }
    if (const auto deleted = RuleChanges::deleteRule(m_context, rule->id()); !deleted) {
        Q_EMIT saveFailed(QStringLiteral("Failed to save: ") + deleted.error().description);
    }
}

void ShortcutsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        restyle();
    }
}

void ShortcutsView::restyle() {
    const QColor accent = QVColors::accent(palette());
    ButtonStyle::prominent(m_emptyAdd, accent, ButtonStyle::Size::regular);
    ButtonStyle::prominent(m_barAdd, accent, ButtonStyle::Size::regular, QStringLiteral("plus"));
}
