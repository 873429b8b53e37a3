#pragma once

#include <QWidget>

// A sheet of the shared look for checking it at a glance: the four card states, every text style,
// tone and hue, and every symbol with its name.
class CommonGallery : public QWidget {
    Q_OBJECT

public:
    explicit CommonGallery(QWidget* parent = nullptr);
};
