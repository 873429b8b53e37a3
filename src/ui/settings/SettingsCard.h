#pragma once

#include <QWidget>

class Card;
class QVBoxLayout;

// The content card of a settings section: the shared card plate, as wide as the page allows, its content
// a column at the leading edge inset 16 pixels on every side. The card sits in a plain holder with room
// below it for the card's shadow.
class SettingsCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInset = 16;
    static constexpr int kSpacing = 16;

    explicit SettingsCard(QWidget* parent = nullptr);

    // The card's column, for the section's rows.
    QVBoxLayout* column() const { return m_column; }
    Card* plate() const { return m_card; }
    void setInsets(int horizontal, int vertical);

private:
    Card* m_card;
    QVBoxLayout* m_column;
};
