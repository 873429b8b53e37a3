#include "ui/dashboard/DashboardCard.h"

#include <QVBoxLayout>

DashboardCard::DashboardCard(const QString& hoverKey, int spacing, Fit fit, QWidget* parent)
    : Card(parent), m_hoverKey(hoverKey) {
    setMinimumSize(10 + 2 * kPadding, kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    outer->setSpacing(0);
    m_content = new QVBoxLayout;
    m_content->setSpacing(spacing);
    if (fit == Fit::centred) {
        outer->addStretch(1);
        outer->addLayout(m_content);
        outer->addStretch(1);
    } else {
        outer->addLayout(m_content, 1);
    }
}
