#pragma once

#include <QString>

namespace DeviceInfo {
// A stable identifier of this machine: the system's machine id when there is
// one, else an identifier made once and kept in the data folder.
QString machineId();
// "Linux", the kernel's name and version, for diagnostics.
QString systemDescription();
}
