/*
 * Shows a sheet of suggested word corrections, each with its own switch, and saves the accepted
 * ones to the dictionary. The constructor builds one row per suggestion; flipping a switch writes
 * into m_suggestions, the sheet's own copy, and refreshes the Add button from it. Pressing Add
 * hands that whole list to DictionaryLearningService, which reports a count or an error. Success
 * passes the count to the caller's callback and closes the sheet, while failure leaves it open
 * with a message.
 */
#include "ui/dictionary/ReplacementSuggestionSheet.h"

#include "cleanup/DictionaryLearningService.h"
#include "ui/common/QVColors.h"
#include "ui/common/RoundedPanel.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/common/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kInset = 24;
constexpr int kSuggestionSpacing = 20;
constexpr int kSuggestionHeaderSpacing = 4;
// This spacing, the item spacing and the row paddings equal the card values in
// ReplacementRowDelegate (6, 12, 12 and 8). They are separate constants, so a change there does
// not reach these rows.
constexpr int kRowSpacing = 6;
constexpr int kRowItemSpacing = 12;
constexpr int kRowPaddingX = 12;
constexpr int kRowPaddingY = 8;
constexpr qreal kRowRadius = 8;
constexpr int kHeaderSymbolPixels = 28;
constexpr qreal kStruckOpacity = 0.7;
constexpr int kNoteSymbolSpacing = 4;

// What a row's words are drawn on: the half-opaque control background over the sheet.
QColor rowSurface(const QPalette& palette) {
    return QVColors::over(RoundedPanel::halfControlBackground()(palette), palette.color(QPalette::Window));
}

// The caller makes the switch because it also has to connect it; adding it to the row's layout
// puts it under the row. The returned row has no parent until the caller adds it to a layout.
QWidget* suggestionRow(const ReplacementSuggestion& suggestion, ToggleSwitch* toggle) {
    auto* row = new RoundedPanel(kRowRadius, RoundedPanel::halfControlBackground());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(kRowPaddingX, kRowPaddingY, kRowPaddingX, kRowPaddingY);
    line->setSpacing(kRowItemSpacing);
    line->addWidget(toggle);
    const QFont mono = TextStyles::font(TextStyle::body, QFont::Normal, FontDesign::monospaced);
    auto* original = new TextLabel(suggestion.originalWord, TextStyle::body);
    // A copy of the font, so the strike-out stays off the replacement, which uses the same
    // monospaced font.
    QFont struck = mono;
    struck.setStrikeOut(true);
    original->setFont(struck);
    // The fade quiets the word being replaced, but the word must still be read: it deepens where the faded red
    // would not stand out from the row.
    original->setColour(QVColors::legible(
        QVColors::withAlpha(QVColors::hue(QVColors::Hue::red, row->palette()), kStruckOpacity),
        {rowSurface(row->palette())}));
    line->addWidget(original);
    auto* arrow = new SymbolView(QStringLiteral("arrow.right"), TextStyle::caption);
    arrow->setTone(QVColors::Tone::tertiary);
    line->addWidget(arrow);
    auto* replacement = new TextLabel(suggestion.replacementWord, TextStyle::body);
    replacement->setFont(mono);
    replacement->setColour(QVColors::hue(QVColors::Hue::green, row->palette()));
    line->addWidget(replacement);
    if (!suggestion.alreadyExists) {
        // Takes up the spare width, keeping the switch and the two words together at the left.
        line->addStretch(1);
    } else {
        // Takes the rest of the row, at its end, and wraps onto a second line only where long words leave
        // it too little room: the list does not scroll sideways.
        // The check beside the note says the rule is there already: the switch alone, off and dimmed, could be
        // read as one still to turn on.
        auto* known = new QWidget;
        auto* knownLine = new QHBoxLayout(known);
        knownLine->setContentsMargins(0, 0, 0, 0);
        knownLine->setSpacing(kNoteSymbolSpacing);
        knownLine->addStretch(1);
        auto* check = new SymbolView(QStringLiteral("checkmark.circle.fill"), TextStyle::caption2);
        check->setColour(QVColors::hue(QVColors::Hue::green, row->palette()));
        knownLine->addWidget(check);
        auto* note = new TextLabel(QStringLiteral("Already in dictionary"), TextStyle::caption2, QVColors::Tone::tertiary);
        note->setObjectName(QStringLiteral("alreadyInDictionary"));
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        knownLine->addWidget(note);
        line->addWidget(known, 1);
        toggle->setToolTip(note->text());
        toggle->setAccessibleName(note->text());
    }
    return row;
}

}  // namespace

// Works on a copy of the item's suggestions, so switching rows on and off leaves the caller's item
// as it was. The Add button starts without text, which updateAddButton fills in at the end.
ReplacementSuggestionSheet::ReplacementSuggestionSheet(const SuggestionSheetItem& item, ModelContext& context,
                                                       std::function<void(int)> onCommit, QWidget* parent)
    : SheetDialog(QStringLiteral("Learn from Corrections?"), kWidth, kInset, kSuggestionSpacing, parent),
      m_item(item),
      m_suggestions(item.suggestions),
      m_context(context),
      m_onCommit(std::move(onCommit)),
      m_skip(makePlainButton(QStringLiteral("Skip All"))),
      m_add(makeProminentButton(QString())) {
    setMinimumHeight(kMinimumHeight);

    auto* header = new QVBoxLayout;
    header->setSpacing(kSuggestionHeaderSpacing);
    auto* symbol = new SymbolView(QStringLiteral("text.book.closed.fill"), kHeaderSymbolPixels);
    symbol->setColour(QVColors::hue(QVColors::Hue::blue, palette()));
    header->addWidget(symbol, 0, Qt::AlignHCenter);
    column()->addLayout(header);
    header->addWidget(makeTitle(QStringLiteral("Learn from Corrections?")), 0, Qt::AlignHCenter);
    auto* caption = new TextLabel(
        QStringLiteral("Add these corrections to your dictionary so future transcriptions use the right words."),
        TextStyle::body, QVColors::Tone::secondary);
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignHCenter);
    header->addWidget(caption);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kRowSpacing);
    for (qsizetype i = 0; i < m_suggestions.size(); ++i) {
        const ReplacementSuggestion& suggestion = m_suggestions[i];
        auto* toggle = new ToggleSwitch(QString(), TextStyle::body);
        // A correction already in the dictionary shows off even if it came marked as accepted.
        // This is set before the connection below, so the starting state does not run the handler,
        // and that entry's isAccepted flag can stay true.
        toggle->setChecked(suggestion.isAccepted && !suggestion.alreadyExists);
        toggle->setEnabled(!suggestion.alreadyExists);
        // Captures the index, not a reference to the element, so each switch finds its entry by
        // position. The order and length of m_suggestions must therefore stay fixed while the
        // sheet is open.
        connect(toggle, &ToggleSwitch::toggled, this, [this, i](bool on) {
            m_suggestions[i].isAccepted = on;
            updateAddButton();
        });
        m_switches.push_back(toggle);
        rows->addWidget(suggestionRow(suggestion, toggle));
    }
    // Keeps the rows at the top at their natural height if the list is given more room than they
    // need.
    rows->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns background filling on for the widget it is given.
    // With both fills off, the sheet shows between the rows.
    list->setAutoFillBackground(false);
    // As tall as the rows up to the limit; beyond it the list scrolls and the rest of the sheet stays.
    scroll->setFixedHeight(std::min(kListMaximumHeight, list->sizeHint().height()));
    column()->addWidget(scroll);

    column()->addWidget(errorLabel());
    addButtonRow(m_skip, m_add);
    connect(m_add, &QPushButton::clicked, this, &ReplacementSuggestionSheet::commitAndDismiss);
    updateAddButton();
}

// Returns at once, since open() does not wait for an answer; the callback runs later, if a save
// succeeds. The sheet deletes itself on closing, so the returned pointer must not be used after
// that.
ReplacementSuggestionSheet* ReplacementSuggestionSheet::present(const SuggestionSheetItem& item, ModelContext& context,
                                                                std::function<void(int)> onCommit, QWidget* parent) {
    auto* sheet = new ReplacementSuggestionSheet(item, context, std::move(onCommit), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

// Tests both flags because an existing entry may still be marked accepted. With three accepted
// suggestions, one of them already in the dictionary, the result is 2.
int ReplacementSuggestionSheet::acceptedCount() const {
    return static_cast<int>(std::count_if(m_suggestions.cbegin(), m_suggestions.cend(), [](const auto& suggestion) {
        return suggestion.isAccepted && !suggestion.alreadyExists;
    }));
}

void ReplacementSuggestionSheet::commitAndDismiss() {
    const auto added = DictionaryLearningService::commitSuggestions(m_suggestions, m_context);
    if (!added) {
        showError(QStringLiteral("Failed to save: ") + added.error().description);
        return;
    }
    // An empty std::function would throw if called. The callback gets the number the service
    // reports, not acceptedCount(), and runs before the sheet closes.
    if (m_onCommit) {
        m_onCommit(added.value());
    }
    accept();
}

// Must run after every change to isAccepted, or the label and the enabled state go stale. With
// nothing accepted, or no suggestions at all, it reads "Add 0 to Dictionary" and is disabled.
void ReplacementSuggestionSheet::updateAddButton() {
    const int count = acceptedCount();
    m_add->setText(QStringLiteral("Add %1 to Dictionary").arg(count));
    m_add->setEnabled(count > 0);
}
