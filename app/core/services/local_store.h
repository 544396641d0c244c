#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QCoro/QCoroTask>

// The app's only access to the flat key-value store (KeyValueStore's default
// container). Values keep the type they were written with. None of these
// throws: a value that cannot be persisted stays in memory for the run.

// The stored value, or an invalid QVariant when the key is absent.
QVariant localStoreRead(const QString &key);
// Completes when the value is written (on disk, when the store has a file:
// the writes made in one event-loop turn share one rewrite). Writing an
// invalid or null value removes the key.
QCoro::Task<> localStoreWrite(QString key, QVariant value);
// Completes when the key is removed.
QCoro::Task<> localStoreRemove(QString key);
// Removes every key of `keys` at once: one rewrite for all of them.
QCoro::Task<> localStoreRemoveKeys(QStringList keys);

// The stored value when it was written as text; empty for an absent key and
// for a value of another type.
QString localStoreText(const QString &key);
// The stored value as text, whatever its type (a number as its digits, a
// flag as "true" or "false"); empty for an absent key.
QString localStoreAsText(const QString &key);

// True only for the boolean true (the text "true" and the number 1 are not).
bool isBooleanTrue(const QVariant &value);
// The stored value of `key` is the boolean true.
bool localStoreFlag(const QString &key);

// A stored counter or time as a whole number: integers as they are, finite
// reals cut to their whole part, text that holds a number parsed; anything
// else (absent, null, unreadable) is 0.
qint64 storedWholeNumber(const QVariant &value);
