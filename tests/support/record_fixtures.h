#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// Golden JSON files under tests/fixtures and inline JSON for record tests.
// Both are decoded with RecordJson::decode, so 1 and 1.0 stay apart. A file
// that is missing or malformed throws std::runtime_error.
QByteArray readFixture(const QString &relativePath);
QVariantMap fixtureObject(const QString &relativePath);
QVariantMap jsonObject(const QByteArray &text);
