#include "platform/update/CopyOrigin.h"

#include <QDir>
#include <QFileInfo>

CopyOrigin::Kind CopyOrigin::of(const QString& executablePath) {
    const QString canonical = QFileInfo(executablePath).canonicalFilePath();
    const QString program = QDir::cleanPath(canonical.isEmpty() ? executablePath : canonical);
    // /usr/local is the administrator's own, where `make install` puts what was built here.
    const bool packaged =
        program.startsWith(QLatin1String("/usr/")) && !program.startsWith(QLatin1String("/usr/local/"));
    return packaged ? Kind::distributionPackage : Kind::sourceBuild;
}
