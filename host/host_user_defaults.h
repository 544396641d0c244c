#pragma once

#include "platform/key_value_store.h"

#include <QString>

// The host's own small settings file, apart from the app's store. The window
// never saves its frame there; frames an earlier run may have left are
// cleared at start.
class HostUserDefaults
{
public:
    // The process-wide file, opened on first use: "host_defaults.json" in
    // LUNAVEO_DATA_DIR, else in the user's data folder.
    static KeyValueStore &standard();
    static QString defaultPath();
};
