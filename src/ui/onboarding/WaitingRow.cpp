#include "ui/onboarding/WaitingRow.h"

#include "ui/common/ActivityIndicator.h"
#include "ui/common/TextLabel.h"

#include <QHBoxLayout>

namespace {
constexpr int kIndicator = 12;
constexpr int kSpacing = 6;
}  // namespace

WaitingRow::WaitingRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    row->addStretch(1);
    row->addWidget(new ActivityIndicator(kIndicator, this));
    row->addWidget(
        new TextLabel(QStringLiteral("Waiting for permission..."), TextStyle::caption, QVColors::Tone::tertiary, this));
    row->addStretch(1);
}
