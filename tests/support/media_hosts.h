#pragma once

#include "platform/dotenv.h"

#include <QString>

// The image and file hosts the record and poster tests build addresses on.
inline const QString kImageHost = QStringLiteral("https://img.test.invalid");
inline const QString kFileBase = QStringLiteral("https://files.test.invalid");

// Starts a test from an empty environment that names only those two hosts.
inline void useTestMediaHosts()
{
    DotEnv::instance().clear();
    DotEnv::instance().set(QStringLiteral("IMAGE_HOST_URL"), kImageHost);
    DotEnv::instance().set(QStringLiteral("FILE_HOST_URL"), kFileBase);
}
