#pragma once

#include <QString>

#include <string>

// A text as GoogleTest prints it in a failure, instead of the bytes of a QString.
inline std::string str(const QString& text) {
    return text.toStdString();
}
