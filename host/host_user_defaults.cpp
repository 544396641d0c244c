/*
 * Opens one shared settings store on first use, beside the app's own.
 */
#include "host/host_user_defaults.h"

#include <QFileInfo>

QString HostUserDefaults::defaultPath()
{
    // Only the folder is taken over: /a/x.json gives /a/host_defaults.json.
    return QFileInfo(KeyValueStore::defaultPath()).absolutePath() + QStringLiteral("/host_defaults.json");
}

KeyValueStore &HostUserDefaults::standard()
{
    static KeyValueStore defaults;
    if (!defaults.isInitialized())
        defaults.init(defaultPath());
    return defaults;
}
