#pragma once

#include <QString>

// Test texts with accents and other scripts, written as they read in the source.
inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}
