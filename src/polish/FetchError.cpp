/*
 * Words a failure as one sentence; a transport error uses the network stack's own text, or a
 * general sentence when there is none.
 */
#include "polish/FetchError.h"

QString FetchError::description() const {
    switch (kind) {
    case Kind::timedOut:
        return QStringLiteral("The request timed out.");
    case Kind::cancelled:
        return QStringLiteral("The request was canceled.");
    case Kind::tooLarge:
        return QStringLiteral("The answer is larger than 4 MiB.");
    case Kind::transport:
        break;
    }
    return detail.isEmpty() ? QStringLiteral("The request failed.") : detail;
}
