#include "core/WordCount.h"

#include <cmath>
#include <limits>

namespace WordCount {

qint64 of(const QString& text) {
    qint64 words = 0;
    bool inWord = false;
    for (const QChar character : text) {
        if (character.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

qint64 perMinute(qint64 words, double seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    const double rate = std::trunc(static_cast<double>(words) / seconds * 60.0);
    constexpr double kLimit = 9223372036854775808.0;  // 2^63: the first double past qint64's range
    if (rate >= kLimit) {
        return std::numeric_limits<qint64>::max();
    }
    if (rate < -kLimit) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(rate);
}

}  // namespace WordCount
