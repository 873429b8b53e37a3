#pragma once

#include <QStringView>

// Release versions as the update feed writes them: unsigned integers joined by full stops ("57",
// "1.10.2"). They compare part by part as numbers, a missing part counting as zero: 10 > 9, 1.10 > 1.9,
// 1.2 = 1.2.0. Parts may be longer than any machine integer; they still compare correctly.
namespace UpdateVersion {

// Longer texts are no versions of ours.
constexpr qsizetype kMaximumLength = 64;

bool isValid(QStringView version);
// Negative, zero or positive as `a` is older than, the same as or newer than `b`; both must be valid.
int compare(QStringView a, QStringView b);

}  // namespace UpdateVersion
