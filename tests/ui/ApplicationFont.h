#pragma once

#include <QApplication>
#include <QFont>

// Restores the application font a test changed, also when an assertion leaves the test early.
class ApplicationFont {
public:
    ApplicationFont() : m_saved(QApplication::font()) {}
    ~ApplicationFont() { QApplication::setFont(m_saved); }
    ApplicationFont(const ApplicationFont&) = delete;
    ApplicationFont& operator=(const ApplicationFont&) = delete;

    // The desktop's font at `pixels`, as a user who set a larger one has it.
    static void setPixels(int pixels) {
        QFont font = QApplication::font();
        font.setPixelSize(pixels);
        QApplication::setFont(font);
    }

private:
    QFont m_saved;
};
