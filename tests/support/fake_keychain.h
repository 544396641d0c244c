#pragma once

#include "platform/keychain.h"

#include <QHash>
#include <QString>

// An in-memory keychain. Each kind of operation can be made to refuse, as a
// locked or missing system keychain does; the counters show how often the
// keychain was really asked.
class FakeKeychain : public Keychain
{
public:
    QHash<QString, QString> items;
    bool refuseReads = false;
    bool refuseWrites = false;
    bool refuseDeletes = false;
    int reads = 0;
    int writes = 0;
    int deletes = 0;

    // A keychain that refuses everything.
    static FakeKeychain refusing()
    {
        FakeKeychain keychain;
        keychain.refuseReads = keychain.refuseWrites = keychain.refuseDeletes = true;
        return keychain;
    }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
};
