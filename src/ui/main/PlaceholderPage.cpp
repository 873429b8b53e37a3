#include "ui/main/PlaceholderPage.h"

#include "ui/common/SymbolView.h"
#include "ui/common/TextLabel.h"

#include <QVBoxLayout>

namespace {
constexpr int kSymbolSize = 44;
constexpr int kTextWidth = 360;
}  // namespace

PlaceholderPage::PlaceholderPage(const QString& symbol, const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent) {
    auto* icon = new SymbolView(symbol, kSymbolSize, this);
    icon->setTone(QVColors::Tone::tertiary);
    auto* heading = new TextLabel(title, TextStyle::title1, QVColors::Tone::primary, this);
    heading->setAlignment(Qt::AlignCenter);
    auto* line = new TextLabel(text, TextStyle::body, QVColors::Tone::secondary, this);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setFixedWidth(kTextWidth);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(3);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(line, 0, Qt::AlignHCenter);
    layout->addStretch(4);
}
