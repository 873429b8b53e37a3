#pragma once

#include <QWidget>

// The main window's content once the first run is done. For now a landing page; the history,
// dictionary, models and settings pages will be hosted here.
class ContentView : public QWidget {
    Q_OBJECT

public:
    explicit ContentView(QWidget* parent = nullptr);
};
