#pragma once

#include "support/WholeFile.h"

#include <QString>

// The configuration of a D-Bus session bus of a test's own: it listens on `socket`, lets every client
// talk to every other, and starts on demand only the services whose files are in `serviceFolder` (none
// without one), so that nothing the machine happens to have installed joins the bus behind the test.
inline bool writeSessionBusConfig(const QString& file, const QString& socket, const QString& serviceFolder = {}) {
    const QString services =
        serviceFolder.isEmpty() ? QString() : QStringLiteral("  <servicedir>%1</servicedir>\n").arg(serviceFolder);
    const QByteArray config = QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
%2  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(socket, services).toUtf8();
    return writeWholeFile(file, config);
}
