#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// Golden JSON files under tests/fixtures and inline JSON for record tests.
// Both are decoded by the decoder that reads the server's answers
// (platform/json_value.h), so 1 and 1.0 stay apart as they do in the app. A
// file that is missing or malformed throws std::runtime_error.
QByteArray readFixture(const QString &relativePath);
QVariantMap fixtureObject(const QString &relativePath);
QVariantMap jsonObject(const QByteArray &text);
// What a record's writer produced, read back the way the app reads JSON it
// stored: encoded as text, then decoded by the same decoder.
QVariantMap reread(const QJsonObject &written);
