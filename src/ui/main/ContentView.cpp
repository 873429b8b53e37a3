#include "ui/main/ContentView.h"

#include "ui/main/AppIcon.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 96;
constexpr qreal kTitleScale = 2.2;
constexpr int kTextWidth = 460;  // long lines are hard to read in a 950-wide window
}  // namespace

ContentView::ContentView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("content"));

    // A fixed-width column: word-wrapped labels only get their height right when they fill their width.
    auto* column = new QWidget(this);
    column->setFixedWidth(kTextWidth);

    auto* icon = new QLabel(column);
    icon->setPixmap(QPixmap::fromImage(AppIcon::render(kIconSize)));
    icon->setAlignment(Qt::AlignCenter);

    auto* title = new QLabel(QStringLiteral("Quelvox"), column);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * kTitleScale);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto* ready = new QLabel(QStringLiteral("Ready when you are."), column);
    ready->setAlignment(Qt::AlignCenter);

    auto* soon =
        new QLabel(QStringLiteral("Your history, dictionary, models and settings pages arrive here soon."), column);
    soon->setAlignment(Qt::AlignCenter);
    soon->setWordWrap(true);
    soon->setForegroundRole(QPalette::PlaceholderText);

    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(icon);
    columnLayout->addSpacing(12);
    columnLayout->addWidget(title);
    columnLayout->addSpacing(6);
    columnLayout->addWidget(ready);
    columnLayout->addSpacing(14);
    columnLayout->addWidget(soon);

    // Centred by stretches, not by an alignment flag: with a flag the layout would size the column by its
    // size hint and cut off wrapped lines.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(column);
    row->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(3);
    layout->addLayout(row);
    layout->addStretch(4);
}
