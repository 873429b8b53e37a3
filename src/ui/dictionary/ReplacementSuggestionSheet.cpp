#include "ui/dictionary/ReplacementSuggestionSheet.h"

#include "cleanup/DictionaryLearningService.h"
#include "platform/base/Logging.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

QUELVOX_LOGGING_CATEGORY(lcSuggestionSheet, "ReplacementSuggestionSheet")

namespace {

constexpr int kWidth = 480;
constexpr int kMinimumHeight = 200;
constexpr int kInset = 24;
constexpr int kSpacing = 20;
constexpr int kListMaximumHeight = 300;
constexpr int kHeaderSymbolPixels = 28;

}  // namespace

ReplacementSuggestionSheet::ReplacementSuggestionSheet(QList<ReplacementSuggestion> suggestions, ModelContext& context,
                                                       std::function<void(int)> onCommit, QWidget* parent)
    : QDialog(parent),
      m_suggestions(std::move(suggestions)),
      m_context(context),
      m_onCommit(std::move(onCommit)),
      m_add(new QPushButton(this)),
      m_skip(new QPushButton(QStringLiteral("Skip All"), this)) {
    setWindowTitle(QStringLiteral("Learn from Corrections?"));
    setFixedWidth(kWidth);
    setMinimumHeight(kMinimumHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->setSpacing(kSpacing);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* symbol = new SymbolView(QStringLiteral("text.book.closed.fill"), kHeaderSymbolPixels);
    symbol->setColour(QVColors::hue(QVColors::Hue::blue));
    header->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new TextLabel(QStringLiteral("Learn from Corrections?"), TextStyle::title2);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title, 0, Qt::AlignHCenter);
    auto* caption = new TextLabel(
        QStringLiteral("Add these corrections to your dictionary so future transcriptions use the right words."),
        TextStyle::body, QVColors::Tone::secondary);
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignHCenter);
    header->addWidget(caption);
    column->addLayout(header);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(TextStyles::pixelSize(TextStyle::body));
    for (qsizetype i = 0; i < m_suggestions.size(); ++i) {
        const ReplacementSuggestion& suggestion = m_suggestions[i];
        auto* row = new QHBoxLayout;
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(12);
        auto* toggle = new QCheckBox;
        toggle->setChecked(suggestion.isAccepted && !suggestion.alreadyExists);
        toggle->setEnabled(!suggestion.alreadyExists);
        connect(toggle, &QCheckBox::toggled, this, [this, i](bool on) {
            m_suggestions[i].isAccepted = on;
            updateAddButton();
        });
        m_switches.push_back(toggle);
        row->addWidget(toggle);
        auto* original = new TextLabel(suggestion.originalWord, TextStyle::body);
        QFont struck = mono;
        struck.setStrikeOut(true);
        original->setFont(struck);
        original->setColour(QVColors::withAlpha(QVColors::hue(QVColors::Hue::red), 0.7));
        row->addWidget(original);
        row->addWidget(new TextLabel(QStringLiteral("→"), TextStyle::caption, QVColors::Tone::tertiary));
        auto* replacement = new TextLabel(suggestion.replacementWord, TextStyle::body);
        replacement->setFont(mono);
        replacement->setColour(QVColors::hue(QVColors::Hue::green));
        row->addWidget(replacement);
        row->addStretch(1);
        if (suggestion.alreadyExists) {
            row->addWidget(
                new TextLabel(QStringLiteral("Already in dictionary"), TextStyle::caption2, QVColors::Tone::tertiary));
        }
        rows->addLayout(row);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(kListMaximumHeight);
    column->addWidget(scroll);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_skip);
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    column->addLayout(buttons);
    m_add->setDefault(true);
    connect(m_skip, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &ReplacementSuggestionSheet::commitAndDismiss);
    updateAddButton();
}

int ReplacementSuggestionSheet::acceptedCount() const {
    int count = 0;
    for (const ReplacementSuggestion& suggestion : m_suggestions) {
        count += suggestion.isAccepted && !suggestion.alreadyExists ? 1 : 0;
    }
    return count;
}

void ReplacementSuggestionSheet::commitAndDismiss() {
    const auto added = DictionaryLearningService::commitSuggestions(m_suggestions, m_context);
    if (added) {
        if (m_onCommit) {
            m_onCommit(added.value());
        }
    } else {
        qCWarning(lcSuggestionSheet) << "Learned rules could not be stored:" << added.error().description;
    }
    accept();
}

void ReplacementSuggestionSheet::updateAddButton() {
    const int count = acceptedCount();
    m_add->setText(QStringLiteral("Add %1 to Dictionary").arg(count));
    m_add->setEnabled(count > 0);
}
