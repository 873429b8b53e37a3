#pragma once

#include <QString>

// A one-line summary of the machine's load for the slow-run diagnostics, for example
//   thermal=nominal lowPower=false load=1.2/0.9/0.7 cores=8 free=5.3GB compressed=0.0GB swapins=0 swapouts=0
//   swapUsed=0.0/2.0GB appFootprint=412MB uptime=27.4h cpu="AMD Ryzen 7 5800U with Radeon Graphics"
// An item whose source cannot be read is left out rather than guessed.
namespace SystemSnapshot {

QString capture();
// The same summary read from other roots than "/proc" and "/sys" (a copy of them, in tests).
QString capture(const QString& procRoot, const QString& sysRoot);

}  // namespace SystemSnapshot
