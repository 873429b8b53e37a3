#pragma once

#include <QString>

// How a copy of Quelvox came onto this computer, as the place its program runs from tells, and so what
// brings it a newer version when no update feed of its own does: a program under /usr (not /usr/local) is
// the distribution's package, which its package manager updates; any other copy (a build tree, a
// `make install`, a copy made from such a build) was built from the source, and a newer build replaces it.
class CopyOrigin {
public:
    enum class Kind { distributionPackage, sourceBuild };

    // The copy whose program is at `executablePath`, followed through links (/proc/self/exe for this one).
    static Kind of(const QString& executablePath);
};
