#include "platform/base/QuelvoxProgram.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace QuelvoxProgram {

QString path() {
    const QString self = QCoreApplication::applicationFilePath();
    const QFileInfo front(QFileInfo(self).absolutePath() + QLatin1Char('/') + kFrontName);
    return front.isFile() && front.isExecutable() ? front.absoluteFilePath() : self;
}

}  // namespace QuelvoxProgram
