/*
 * Reads facts about the machine from Qt and from system files. The machine id is settled once per
 * process and cached, falling back to a file beside the key-value store.
 */
#include "platform/device_info.h"

#include "platform/key_value_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUuid>

QString DeviceInfo::machineId()
{
    static QString cached;
    if (!cached.isEmpty())
        return cached;
    const QByteArray systemId = QSysInfo::machineUniqueId();
    if (!systemId.isEmpty()) {
        cached = QString::fromLatin1(systemId);
        return cached;
    }
    const QString path = QFileInfo(KeyValueStore::defaultPath()).absolutePath() + QStringLiteral("/machine-id");
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        cached = QString::fromLatin1(file.readAll()).trimmed();
        // Closed here so the same QFile can be opened again for writing below.
        file.close();
    }
    // Covers a missing file and one holding only whitespace. The new UUID is written so the next
    // start reads the same id; if the file cannot be opened, it lasts only for this run.
    if (cached.isEmpty()) {
        cached = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (file.open(QIODevice::WriteOnly))
            file.write(cached.toLatin1());
    }
    return cached;
}

QString DeviceInfo::systemDescription()
{
    return QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
}

QString DeviceInfo::productName()
{
    QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString DeviceInfo::systemName()
{
    const QString name = QSysInfo::prettyProductName().trimmed();
    return name.startsWith(QLatin1String("Unknown")) ? QString() : name;
}
