/*
 * Checks and orders version texts without turning a part into a number, so no length of part can
 * overflow. Ordering pads the shorter text with zero parts, and the first pair of parts that
 * differs decides. It does not check its input, so both texts must have passed `isValid` before
 * they reach `compare`.
 */
#include "platform/update/UpdateVersion.h"

#include <QList>

namespace UpdateVersion {

namespace {

QStringView withoutLeadingZeros(QStringView part) {
    qsizetype first = 0;
    // Stops before the last character, so a part of zeros keeps one: "000" becomes "0" and "007"
    // becomes "7".
    while (first + 1 < part.size() && part[first] == u'0') {
        ++first;
    }
    return part.mid(first);
}

int comparePart(QStringView a, QStringView b) {
    a = withoutLeadingZeros(a);
    b = withoutLeadingZeros(b);
    // Holds only once the leading zeros are gone: "10" beats "9" by its length, while "09" counts
    // as "9".
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);  // digits of equal count order as their numbers do
}

}  // namespace

bool isValid(QStringView version) {
    if (version.isEmpty() || version.size() > kMaximumLength) {
        return false;
    }
    bool partHasDigits = false;
    for (const QChar c : version) {
        if (c == u'.') {
            // Catches an empty part, as in ".1" or "1..2"; the final return catches the one after
            // a closing full stop, as in "1.".
            if (!partHasDigits) {
                return false;
            }
            partHasDigits = false;
        } else if (c >= u'0' && c <= u'9') {
            partHasDigits = true;
        } else {
            return false;
        }
    }
    return partHasDigits;
}

int compare(QStringView a, QStringView b) {
    const QList<QStringView> left = a.split(u'.');
    const QList<QStringView> right = b.split(u'.');
    const qsizetype parts = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < parts; ++i) {
        const QStringView l = i < left.size() ? left[i] : QStringView(u"0");
        const QStringView r = i < right.size() ? right[i] : QStringView(u"0");
        if (const int order = comparePart(l, r); order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace UpdateVersion
