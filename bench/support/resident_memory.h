#pragma once

// A process's resident memory as the benchmarks read it.

#include <QByteArray>
#include <QFile>
#include <QString>

// VmRSS of the process `pid` in MB, or -1 when it cannot be read.
inline double residentMbOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// A line of this process's /proc/self/status in KiB: "VmHWM" the peak
// resident memory, "VmRSS" the present one; -1 when it cannot be read.
inline qint64 ownStatusKiB(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Lowers this process's peak to its present resident memory.
inline void resetOwnPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
