#include "ui/dictionary/DictionaryHeader.h"

#include "ui/common/Appearance.h"
#include "ui/common/ButtonStyle.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTitleSymbolSpacing = 6;

const QString kCorrectionsSubtitle = QStringLiteral("Automatically replace words during transcription");
const QString kShortcutsSubtitle = QStringLiteral("Say a keyword while recording to insert longer text");

}  // namespace

DictionaryHeader::DictionaryHeader(QWidget* parent)
    : QWidget(parent),
      m_packs(new QPushButton(QStringLiteral("Packs"), this)),
      m_more(new QToolButton(this)),
      m_menu(new QMenu(this)),
      m_removeAll(new QPushButton(this)),
      m_add(new QPushButton(QStringLiteral("Add"), this)),
      m_addShortcut(new QPushButton(QStringLiteral("Add Shortcut"), this)),
      m_correctionControls(new QWidget(this)),
      m_subtitle(new TextLabel(kCorrectionsSubtitle, TextStyle::caption, QVColors::Tone::secondary)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(kTitleSpacing);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(kTitleSymbolSpacing);
    auto* symbol = new SymbolView(QStringLiteral("text.book.closed.fill"), TextStyle::title3);
    titleRow->addWidget(symbol);
    auto* title = new TextLabel(QStringLiteral("Dictionary"), TextStyle::title3);
    title->setTextStyle(TextStyle::title3, QFont::DemiBold);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleBlock->addLayout(titleRow);
    m_subtitle->setWordWrap(true);
    titleBlock->addWidget(m_subtitle);
    row->addLayout(titleBlock, 1);
    row->addSpacing(kControlSpacing);

    auto* controls = new QHBoxLayout(m_correctionControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(kControlSpacing);
    controls->addWidget(m_packs);

    m_import = m_menu->addAction(QStringLiteral("Import JSON"), this, &DictionaryHeader::importClicked);
    m_export = m_menu->addAction(QStringLiteral("Export JSON"), this, &DictionaryHeader::exportClicked);
    m_template = m_menu->addAction(QStringLiteral("Download Template"), this, &DictionaryHeader::templateClicked);
    m_more->setMenu(m_menu);
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setAutoRaise(true);
    m_more->setToolTip(QStringLiteral("Import, Export, and more"));
    m_more->setAccessibleName(QStringLiteral("Import, Export, and more"));
    // Beside buttons whose words grow with the desktop's font, the symbol grows with them.
    m_more->setFixedWidth(TextStyles::scaled(kMenuWidth));
    m_more->setIconSize(QSize(TextStyles::scaled(kMenuSymbolPixels), TextStyles::scaled(kMenuSymbolPixels)));
    // The symbol says it all: no menu arrow beside it.
    m_more->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }"));
    controls->addWidget(m_more);

    m_removeAll->setToolTip(QStringLiteral("Remove All"));
    m_removeAll->setAccessibleName(QStringLiteral("Remove All"));
    m_removeAll->setIconSize(QSize(TextStyles::scaled(kTrashPixels), TextStyles::scaled(kTrashPixels)));
    controls->addWidget(m_removeAll);
    controls->addWidget(m_add);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_packs, m_more, m_removeAll, m_add}) {
        widget->setParent(m_correctionControls);
    }
    row->addWidget(m_correctionControls, 0, Qt::AlignVCenter);
    row->addWidget(m_addShortcut, 0, Qt::AlignVCenter);
    m_addShortcut->hide();

    connect(m_packs, &QPushButton::clicked, this, &DictionaryHeader::packsClicked);
    connect(m_removeAll, &QPushButton::clicked, this, &DictionaryHeader::removeAllClicked);
    connect(m_add, &QPushButton::clicked, this, &DictionaryHeader::addClicked);
    connect(m_addShortcut, &QPushButton::clicked, this, &DictionaryHeader::addShortcutClicked);
    restyle();
    setHasRules(false);
}

void DictionaryHeader::setHasRules(bool hasRules) {
    m_removeAll->setVisible(hasRules);
    m_export->setEnabled(hasRules);
}

void DictionaryHeader::setShowsShortcuts(bool shortcuts) {
    m_subtitle->setText(shortcuts ? kShortcutsSubtitle : kCorrectionsSubtitle);
    m_showsShortcuts = shortcuts;
    m_correctionControls->setVisible(!shortcuts);
    m_addShortcut->setVisible(shortcuts && !m_shortcutsEmpty);
}

void DictionaryHeader::setShortcutsEmpty(bool empty) {
    // The empty state's own "Add Shortcut" stands alone: two buttons of one name would ask which.
    m_shortcutsEmpty = empty;
    m_addShortcut->setVisible(m_showsShortcuts && !empty);
}

QString DictionaryHeader::subtitle() const {
    return m_subtitle->text();
}

void DictionaryHeader::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        restyle();
    }
}

void DictionaryHeader::restyle() {
    const QPalette& colours = palette();
    const QColor accent = QVColors::accent(colours);
    const QColor text = colours.color(QPalette::WindowText);
    ButtonStyle::prominent(m_packs, accent, ButtonStyle::Size::regular, QStringLiteral("shippingbox.fill"));
    ButtonStyle::prominent(m_add, accent, ButtonStyle::Size::regular, QStringLiteral("plus"));
    ButtonStyle::prominent(m_addShortcut, accent, ButtonStyle::Size::regular, QStringLiteral("plus"));
    ButtonStyle::bordered(m_removeAll, ButtonStyle::Size::regular, true);
    m_removeAll->setIcon(Symbol::icon(QStringLiteral("trash"), QVColors::hue(QVColors::Hue::red, colours)));
    m_more->setIcon(Symbol::icon(QStringLiteral("ellipsis.circle"), text));
    m_import->setIcon(Symbol::icon(QStringLiteral("square.and.arrow.down"), text));
    m_export->setIcon(Symbol::icon(QStringLiteral("square.and.arrow.up"), text));
    m_template->setIcon(Symbol::icon(QStringLiteral("arrow.down.doc"), text));
}
