#include "support/Xclip.h"

#include "support/Eventually.h"

namespace Xclip {

QByteArray read(const QString& target, const QString& selection, const QByteArray& display) {
    QStringList arguments{QStringLiteral("-selection"), selection, QStringLiteral("-o"), QStringLiteral("-t"), target};
    if (!display.isEmpty()) {
        arguments << QStringLiteral("-display") << QString::fromLatin1(display);
    }
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), arguments);
    xclip.waitForFinished(10000);
    return xclip.readAllStandardOutput();
}

}  // namespace Xclip

XclipOwner::XclipOwner(const QByteArray& data, const QString& target, const QString& selection) {
    // -quiet keeps it in the foreground, so the process is ours to end.
    m_process.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), selection,
                                              QStringLiteral("-t"), target, QStringLiteral("-i")});
    m_process.waitForStarted(10000);
    m_process.write(data);
    m_process.closeWriteChannel();
    // It owns the selection once it answers with its own data: the owner before it may well offer the
    // same target.
    eventually([&] { return Xclip::read(target, selection) == data; });
}

XclipOwner::~XclipOwner() {
    m_process.kill();
    m_process.waitForFinished(5000);
}
