#pragma once

#include <QWidget>

// A page that is not built yet: its symbol, its title and a short line, centred.
class PlaceholderPage : public QWidget {
    Q_OBJECT

public:
    PlaceholderPage(const QString& symbol, const QString& title, const QString& text, QWidget* parent = nullptr);
};
