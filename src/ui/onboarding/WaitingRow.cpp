#include "ui/onboarding/WaitingRow.h"

#include "ui/common/ActivityIndicator.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"

#include <QHBoxLayout>

namespace {
constexpr int kIndicator = 12;
constexpr int kWaitingRowSpacing = 6;
}  // namespace

WaitingRow::WaitingRow(const QString& text, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kWaitingRowSpacing);
    row->addStretch(1);
    // The indicator turns beside the words, as large as they are.
    row->addWidget(new ActivityIndicator(TextStyles::scaled(kIndicator), this));
    // The secondary tone: at the caption's size the tertiary one's strokes read under 4.5:1.
    m_label = new TextLabel(text, TextStyle::caption, QVColors::Tone::secondary, this);
    row->addWidget(m_label);
    row->addStretch(1);
}
