#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

// The small square at the top of a dashboard card: its symbol on a tint of the card's colour. Both grow
// with the desktop's font, as the card's figure and words beside them do.
class IconTile : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 32;
    static constexpr int kSymbolSize = 16;
    static constexpr double kCornerRadius = 8;
    static constexpr double kTintOpacity = 0.12;

    // `colour` is asked at every painting, so the tile follows the appearance.
    IconTile(const QString& symbol, std::function<QColor(const QPalette&)> colour, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QColor colour() const { return m_colour(palette()); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    std::function<QColor(const QPalette&)> m_colour;
};
