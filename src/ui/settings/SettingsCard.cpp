#include "ui/settings/SettingsCard.h"

#include "ui/common/Card.h"

#include <QVBoxLayout>

namespace {
// Below the plate: the card's resting shadow falls 2 pixels down and blurs 6.
constexpr int kShadowRoom = 6;
}  // namespace

SettingsCard::SettingsCard(QWidget* parent) : QWidget(parent), m_card(new Card(this)), m_column(new QVBoxLayout) {
    m_column->setContentsMargins(kInset, kInset, kInset, kInset);
    m_column->setSpacing(kSpacing);
    m_card->setLayout(m_column);
    m_card->setTracksHover(false);
    auto* holder = new QVBoxLayout(this);
    holder->setContentsMargins(0, 0, 0, kShadowRoom);
    holder->setSpacing(0);
    holder->addWidget(m_card);
}

void SettingsCard::setInsets(int horizontal, int vertical) {
    m_column->setContentsMargins(horizontal, vertical, horizontal, vertical);
}
