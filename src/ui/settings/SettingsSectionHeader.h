#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class SymbolView;
class TextLabel;

// The heading of a settings section: its title beside a symbol, large and semibold, and a line below it
// in the caption style and the secondary colour.
class SettingsSectionHeader : public QWidget {
    Q_OBJECT

public:
    SettingsSectionHeader(const QString& title, const QString& symbol, const QString& subtitle,
                          QWidget* parent = nullptr);

    // A fixed hue for the title and its symbol (the factory reset's red).
    void setTitleColour(const QColor& colour);

    QString title() const;
    QString subtitle() const;

private:
    SymbolView* m_symbol;
    TextLabel* m_title;
    TextLabel* m_subtitle;
};
