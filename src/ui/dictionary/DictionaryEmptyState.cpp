#include "ui/dictionary/DictionaryEmptyState.h"

#include "ui/common/Appearance.h"
#include "ui/common/ButtonStyle.h"
#include "ui/common/QVColors.h"
#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/dictionary/ExamplePill.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DictionaryEmptyState::DictionaryEmptyState(QWidget* parent)
    : QWidget(parent), m_addFirst(new QPushButton(QStringLiteral("Add First Replacement"), this)) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(kSpacing);
    column->addStretch(1);

    auto* symbol = new SymbolView(QStringLiteral("text.book.closed"), kSymbolPixels, this);
    symbol->setTone(QVColors::Tone::secondary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new TextLabel(QStringLiteral("No Word Replacements"), TextStyle::title2);
    title->setTextStyle(TextStyle::title2, QFont::DemiBold);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral("Automatically fix common transcription errors"), TextStyle::body,
                                    QVColors::Tone::secondary),
                      0, Qt::AlignHCenter);

    auto* pills = new QHBoxLayout;
    pills->setSpacing(kPillSpacing);
    pills->setContentsMargins(0, kPillsExtraTop, 0, 0);
    const std::pair<const char*, const char*> examples[] = {
        {"gonna", "going to"}, {"wanna", "want to"}, {"ur", "your"}};
    pills->addStretch(1);
    for (const auto& [from, to] : examples) {
        auto* pill = new ExamplePill(QString::fromLatin1(from), QString::fromLatin1(to), this);
        m_pills.push_back(pill);
        pills->addWidget(pill);
    }
    pills->addStretch(1);
    column->addLayout(pills);

    auto* button = new QHBoxLayout;
    button->setContentsMargins(0, kButtonExtraTop, 0, 0);
    button->addStretch(1);
    button->addWidget(m_addFirst);
    button->addStretch(1);
    column->addLayout(button);
    column->addStretch(1);

    connect(m_addFirst, &QPushButton::clicked, this, &DictionaryEmptyState::addClicked);
    restyle();
}

void DictionaryEmptyState::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        restyle();
    }
}

void DictionaryEmptyState::restyle() {
    ButtonStyle::prominent(m_addFirst, QVColors::accent(palette()), ButtonStyle::Size::regular, QStringLiteral("plus"));
}
