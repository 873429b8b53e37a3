#include "support/Xclip.h"

#include "support/Eventually.h"
#include "support/ProcessWaits.h"

namespace Xclip {

QByteArray read(const QString& target, const QString& selection, const QByteArray& display) {
    QStringList arguments{QStringLiteral("-selection"), selection, QStringLiteral("-o"), QStringLiteral("-t"), target};
    if (!display.isEmpty()) {
        arguments << QStringLiteral("-display") << QString::fromLatin1(display);
    }
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), arguments);
    expectFinished(xclip, 10000);
    return xclip.readAllStandardOutput();
}

}  // namespace Xclip

XclipOwner::XclipOwner(const QByteArray& data, const QString& target, const QString& selection) {
    // -quiet keeps it in the foreground, so the process is ours to end.
    m_process.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), selection,
                                              QStringLiteral("-t"), target, QStringLiteral("-i")});
    expectStarted(m_process, 10000);
    m_process.write(data);
    m_process.closeWriteChannel();
    // It owns the selection once it answers with its own data: the owner before it may well offer the
    // same target.
    EXPECT_TRUE(eventually([&] { return Xclip::read(target, selection) == data; }))
        << "xclip did not take the " << selection.toStdString() << " selection";
}

XclipOwner::~XclipOwner() {
    killAndWait(m_process);
}
