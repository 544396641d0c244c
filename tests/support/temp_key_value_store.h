#pragma once

#include "platform/key_value_store.h"

#include <QTemporaryDir>

// Points the process key-value store at a fresh file for one test.
class TempKeyValueStore
{
public:
    TempKeyValueStore()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().init(m_dir.filePath(QStringLiteral("store.json")));
    }
    ~TempKeyValueStore() { KeyValueStore::instance().resetForTest(); }

    KeyValueStore &store() { return KeyValueStore::instance(); }

private:
    QTemporaryDir m_dir;
};
