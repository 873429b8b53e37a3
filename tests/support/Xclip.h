#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// xclip as another program on the session's clipboard: reads a target, or owns the clipboard with bytes
// until another program takes it (a "copy" in some other application).
namespace Xclip {

// The bytes of `target` on `selection` of `display` ($DISPLAY when empty); empty when xclip gets nothing.
QByteArray read(const QString& target, const QString& selection = QStringLiteral("clipboard"),
                const QByteArray& display = {});

}  // namespace Xclip

// Owns a selection with `data` under `target` until another program takes it or the object goes.
class XclipOwner {
public:
    XclipOwner(const QByteArray& data, const QString& target, const QString& selection = QStringLiteral("clipboard"));
    ~XclipOwner();
    XclipOwner(const XclipOwner&) = delete;
    XclipOwner& operator=(const XclipOwner&) = delete;

private:
    QProcess m_process;
};
