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
#include "ui/dictionary/DictionaryEmptyState.h"
#include "ui/dictionary/ReplacementListModel.h"
#include "ui/dictionary/ReplacementListView.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcShortcutsView, "ShortcutsView")

ShortcutsView::ShortcutsView(ModelContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_stack(new QStackedWidget(this)),
      m_readFailure(new ReadFailureNote(QStringLiteral("Could not read the voice shortcuts"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_readFailure->setContentsMargins(ReplacementRowDelegate::kHorizontalMargin,
                                      ReplacementRowDelegate::kListVerticalMargin,
                                      ReplacementRowDelegate::kHorizontalMargin, 0);
    layout->addWidget(m_readFailure);
    layout->addWidget(m_stack);
    m_empty = buildEmptyState();
    // The same cards as the word replacements, in one flat list.
    m_list = new ReplacementListView(nullptr, ReplacementRowDelegate::Presentation::shortcuts);
    connect(m_list, &ReplacementListView::toggleRequested, this, &ShortcutsView::toggleEnabled);
    connect(m_list, &ReplacementListView::editRequested, this, &ShortcutsView::presentEditSheet);
    connect(m_list, &ReplacementListView::deleteRequested, this, &ShortcutsView::deleteShortcut);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);
    connect(m_stack, &QStackedWidget::currentChanged, this, [this] { Q_EMIT emptyStateShown(showsEmptyState()); });
    connect(&m_context, &ModelContext::didSave, this, &ShortcutsView::handleSave);
    restyle();
    reload();
}

QWidget* ShortcutsView::buildEmptyState() {
    // In a scroll area: at a larger font, or in a short window, the explanation scrolls rather than being
    // cut short.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kEmptyMargin, kEmptyMargin, kEmptyMargin, kEmptyMargin);
    column->setSpacing(DictionaryEmptyState::kSpacing);
    column->addStretch(1);
    // The symbol, title and text in the sizes of the Replacements tab's empty state: the two tabs are one page.
    auto* symbol = new SymbolView(QStringLiteral("text.badge.plus"), DictionaryEmptyState::kSymbolPixels);
    symbol->setTone(QVColors::Tone::secondary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new TextLabel(QStringLiteral("No Shortcuts Yet"), TextStyle::title2);
    title->setTextStyle(TextStyle::title2, QFont::DemiBold);
    title->setAlignment(Qt::AlignHCenter);
    m_emptyTitle = title;
    column->addWidget(title);
    // Each line wraps on its own within the column's width, and the label is as tall as its lines. One
    // example, one thing to say: what the next start makes of a keyword that begins with "my " is told by
    // the sheet, where that keyword is typed.
    auto* help = new TextLabel(QStringLiteral("Say a keyword while recording and it expands to the full text.\n"
                                              "For example, say \"my email\" to insert your email address."),
                               TextStyle::body, QVColors::Tone::secondary);
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignHCenter);
    m_emptyHelp = help;
    column->addWidget(help, 0, Qt::AlignHCenter);
    m_emptyAdd = new QPushButton(QStringLiteral("Add Shortcut"));
    connect(m_emptyAdd, &QPushButton::clicked, this, &ShortcutsView::presentAddSheet);
    auto* button = new QHBoxLayout;
    button->setContentsMargins(0, DictionaryEmptyState::kButtonExtraTop, 0, 0);
    button->addStretch(1);
    button->addWidget(m_emptyAdd);
    button->addStretch(1);
    column->addLayout(button);
    column->addStretch(1);
    scroll->setWidget(page);
    page->installEventFilter(this);
    return scroll;
}

void ShortcutsView::fitEmptyHelp(int pageWidth) {
    // As wide as its longer line, so that neither breaks where there is room (a word left alone on a line
    // of its own reads as a mistake), and never wider than the page: there, it wraps.
    const QFontMetrics metrics(m_emptyHelp->font());
    int widest = TextStyles::scaled(kEmptyTextWidth);
    for (const QString& line : m_emptyHelp->text().split(u'\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(line) + 2);
    }
    m_emptyHelp->setFixedWidth(std::max(1, std::min(widest, pageWidth - 2 * kEmptyMargin)));
}

bool ShortcutsView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == m_emptyHelp->parentWidget()) {
        fitEmptyHelp(static_cast<QResizeEvent*>(event)->size().width());
    }
    return QWidget::eventFilter(watched, event);
}

QStringList ShortcutsView::emptyStateTexts() const {
    return {m_emptyTitle->text(), m_emptyHelp->text()};
}

bool ShortcutsView::showsEmptyState() const {
    return m_stack->currentWidget() == m_empty;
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
            m_stack->setCurrentWidget(m_list);
        }
        return;
    }
    m_hasRead = true;
    m_readFailure->hide();
    m_shortcuts = std::move(fetched.value());
    m_list->listModel()->setFlat(m_shortcuts);
    m_stack->setCurrentWidget(m_shortcuts.empty() ? m_empty : m_list);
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
    present(new AddShortcutSheet(m_context, this));
}

void ShortcutsView::presentEditSheet(WordReplacement* rule) {
    if (rule != nullptr && !rule->isDeleted()) {
        present(new AddShortcutSheet(rule, m_context, this));
    }
}

void ShortcutsView::present(AddShortcutSheet* sheet) {
    // One that closed this turn is deleted on the next: a new one may open already.
    if (const AddShortcutSheet* open = m_sheet.data(); open != nullptr && open->isVisible()) {
        delete sheet;
        return;
    }
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
}

void ShortcutsView::toggleEnabled(WordReplacement* rule) {
    if (rule == nullptr || rule->isDeleted()) {
        return;
    }
    RuleChanges changes(m_context);
    changes.setEnabled(rule, !rule->isEnabled());
    if (const auto saved = changes.save(); !saved) {
        m_list->viewport()->update();
        Q_EMIT saveFailed(QStringLiteral("Failed to save: ") + saved.error().description);
    }
}

void ShortcutsView::deleteShortcut(WordReplacement* rule) {
    if (rule == nullptr || rule->isDeleted()) {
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
    ButtonStyle::prominent(m_emptyAdd, QVColors::accent(palette()), ButtonStyle::Size::regular, QStringLiteral("plus"));
}
