/*
 * Loads golden files and decodes JSON text; the fixture and reread paths both end in jsonObject,
 * so text that is not a JSON object throws there instead of passing as an empty map.
 */
#include "tests/support/record_fixtures.h"

#include "platform/json_value.h"

#include <QFile>
#include <QJsonDocument>
#include <stdexcept>
#include "test_paths.h"

QByteArray readFixture(const QString &relativePath)
{
    // The macro is a string literal that the compiler joins to the slash, so relativePath starts
    // without one.
    QFile file(QStringLiteral(LUNAVEO_FIXTURES_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + relativePath.toStdString());
    return file.readAll();
}

QVariantMap jsonObject(const QByteArray &text)
{
    QString error;
    const auto object = JsonValue::decodeObject(text, &error);
    if (!object)
        throw std::runtime_error("bad JSON in test: " + error.toStdString());
    return *object;
}

QVariantMap fixtureObject(const QString &relativePath)
{
    return jsonObject(readFixture(relativePath));
}

QVariantMap reread(const QJsonObject &written)
{
    return jsonObject(QJsonDocument(written).toJson(QJsonDocument::Compact));
}
