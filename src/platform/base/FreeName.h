#pragma once

#include <QString>

#include <functional>

// A name for a file kept aside, beside the name it had: `base` itself when nothing stands there, else
// `base-2`, `base-3` and so on. The search is bounded: a folder full of earlier copies, or one whose
// entries cannot be looked at, ends it with a reason rather than keeping the caller (often the start of
// the app) waiting for ever. A name only counts as free when the system says nothing is there; any other
// answer of the lookup (no permission, not a folder on the way, a loop of links, a name too long) is a
// fault of the folder, which no other name beside it escapes.
class FreeName {
public:
    // More copies than a folder ever gathers: they are made at most once per second and per start.
    static constexpr int kMostTries = 100;

    // 0 when something stands at `path` (a link is not followed), ENOENT when nothing does, else the
    // error of the lookup.
    static int lookUp(const QString& path);

    struct Found {
        QString name;   // empty when none was found
        int error = 0;  // then: the lookup's error, or EEXIST when every name tried was taken
    };
    // `lookUp` answers as the function above; a caller may ask after several names at once (a file with
    // the side files that go with it).
    static Found beside(const QString& base, const std::function<int(const QString&)>& lookUp = &FreeName::lookUp);
};
