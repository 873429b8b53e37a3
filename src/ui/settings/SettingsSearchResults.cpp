#include "ui/settings/SettingsSearchResults.h"

#include "ui/common/Card.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/SettingsSearchCatalog.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kRowSpacing = 6;
constexpr int kSymbolColumn = 20;
constexpr int kVerticalPadding = 6;
constexpr int kHorizontalPadding = 10;
constexpr int kEmptyTopPadding = 20;
// Room around each row's plate for its shadow.
constexpr int kResultsShadowRoom = 3;

// A result: the whole row takes the click, drawn on the shared card plate.
class ResultRow : public QAbstractButton {
public:
    ResultRow(const SettingsSearchEntry& entry, const QString& query, QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setText(entry.title);
        setAccessibleName(entry.title);
        auto* card = new Card(this);
        card->setTracksHover(false);
        auto* symbol = new SymbolView(entry.symbol.isEmpty() ? SettingsTabs::symbolName(entry.tab) : entry.symbol,
                                      TextStyle::body);
        symbol->setTone(QVColors::Tone::secondary);
        symbol->setFixedWidth(kSymbolColumn);
        auto* title = new TextLabel(entry.title, TextStyle::body);
        // Under the title, why the row is there where the title alone does not say.
        const QString why = entry.reason(query);
        auto* reason = new TextLabel(why, TextStyle::caption, QVColors::Tone::secondary);
        reason->setObjectName(QStringLiteral("reason"));
        reason->setTextFormat(Qt::PlainText);
        reason->setVisible(!why.isEmpty());
        setAccessibleDescription(why);
        auto* wordsBox = new QWidget;
        auto* words = new QVBoxLayout(wordsBox);
        words->setContentsMargins(0, 0, 0, 0);
        words->setSpacing(1);
        words->addStretch(1);
        words->addWidget(title);
        words->addWidget(reason);
        words->addStretch(1);
        // Every row as tall as one with its reason, the title centred where it has none: rows of two
        // heights in one list read as two kinds of result.
        wordsBox->setMinimumHeight(title->sizeHint().height() + words->spacing() + reason->fontMetrics().height());
        auto* tab = new TextLabel(SettingsTabs::title(entry.tab), TextStyle::caption, QVColors::Tone::secondary);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
        row->setSpacing(8);
        row->addWidget(symbol, 0, Qt::AlignVCenter);
        row->addWidget(wordsBox, 1);
        row->addWidget(tab, 0, Qt::AlignVCenter);
        for (QWidget* child :
             {static_cast<QWidget*>(symbol), static_cast<QWidget*>(title), static_cast<QWidget*>(reason),
              wordsBox, static_cast<QWidget*>(tab), static_cast<QWidget*>(card)}) {
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        auto* holder = new QVBoxLayout(this);
        holder->setContentsMargins(0, 0, 0, kResultsShadowRoom);
        holder->addWidget(card);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

SettingsSearchResults::SettingsSearchResults(const QString& query, QWidget* parent)
    : QWidget(parent), m_results(SettingsSearchCatalog::matching(query)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowSpacing);
    if (m_results.isEmpty()) {
        m_emptyText = QStringLiteral("No setting matches \u201C") + query + QStringLiteral("\u201D");
        auto* note = new TextLabel(m_emptyText, TextStyle::body, QVColors::Tone::secondary, this);
        note->setObjectName(QStringLiteral("noResults"));
        note->setAlignment(Qt::AlignHCenter);
        note->setWordWrap(true);
        note->setTextFormat(Qt::PlainText);
        column->addSpacing(kEmptyTopPadding);
        column->addWidget(note);
        return;
    }
    for (const SettingsSearchEntry& entry : m_results) {
        auto* row = new ResultRow(entry, query, this);
        connect(row, &QAbstractButton::clicked, this, [this, entry] { Q_EMIT entrySelected(entry); });
        m_rows << row;
        column->addWidget(row);
    }
}
