#pragma once

#include <QString>

namespace DeviceInfo {
// A stable identifier of this machine: the system's machine id when there is
// one, else an identifier made once and kept in the data folder.
QString machineId();
// "Linux", the kernel's name and version, for diagnostics.
QString systemDescription();
// The machine's product name as its firmware tells it ("" when it does not).
QString productName();
// The operating system's name and release ("Debian GNU/Linux 12
// (bookworm)"; "" when unknown).
QString systemName();
}
