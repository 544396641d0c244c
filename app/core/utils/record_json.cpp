#include "app/core/utils/record_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace RecordJson {

JsonTypeError typeError(const QString &record, const QString &key, const QString &expected, const QVariant &found)
{
    return JsonTypeError(QStringLiteral("%1: \"%2\" must be %3 or null, found %4")
                             .arg(record, key, expected, kindName(kindOf(found))));
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null: return QStringLiteral("null");
    case Kind::Text: return QStringLiteral("text");
    case Kind::Integer: return QStringLiteral("integer");
    case Kind::Real: return QStringLiteral("real number");
    case Kind::Boolean: return QStringLiteral("boolean");
    case Kind::List: return QStringLiteral("list");
    case Kind::Map: return QStringLiteral("object");
    case Kind::Other: break;
    }
    return QStringLiteral("value of unknown type");
}

QVariant fromJsonValue(const QJsonValue &value)
{
    // QJsonValue::toVariant keeps whole-valued numbers as qlonglong and maps
    // null to a QVariant holding nullptr.
    return value.toVariant();
}

QVariantMap fromJsonObject(const QJsonObject &object)
{
    return object.toVariantMap();
}

std::optional<QString> textFormAt(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return std::nullopt;
    return textForm(*it);
}

namespace {
QVariant valueAt(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? QVariant() : *it;
}

QVariantList listOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QJsonArray)
        return v.value<QJsonArray>().toVariantList();
    if (v.typeId() == QMetaType::QJsonValue)
        return v.value<QJsonValue>().toArray().toVariantList();
    return v.toList();
}

QVariantMap mapOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QJsonObject)
        return v.value<QJsonObject>().toVariantMap();
    if (v.typeId() == QMetaType::QJsonValue)
        return v.value<QJsonValue>().toObject().toVariantMap();
    return v.toMap();
}

// The strict read of one key: nothing when it is absent or null, `convert`
// of its value when it is of the `wanted` kind, and a JsonTypeError that
// names `expected` for any other kind.
template<typename Convert>
auto strictAt(const QVariantMap &map, const QString &key, const QString &record, Kind wanted,
              const QString &expected, Convert convert) -> std::optional<decltype(convert(QVariant()))>
{
    const QVariant v = valueAt(map, key);
    const Kind kind = kindOf(v);
    if (kind == Kind::Null)
        return std::nullopt;
    if (kind != wanted)
        throw typeError(record, key, expected, v);
    return convert(v);
}
}

std::optional<QString> optText(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, Kind::Text, QStringLiteral("text"),
                    [](const QVariant &v) { return v.toString(); });
}

std::optional<qint64> optInteger(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, Kind::Integer, QStringLiteral("an integer"),
                    [](const QVariant &v) { return v.toLongLong(); });
}

std::optional<bool> optBool(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, Kind::Boolean, QStringLiteral("a boolean"),
                    [](const QVariant &v) { return v.toBool(); });
}

std::optional<QVariantList> optList(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, Kind::List, QStringLiteral("a list"), listOf);
}

std::optional<QVariantMap> optMap(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, Kind::Map, QStringLiteral("an object"), mapOf);
}

QVariantMap requireMapElement(const QVariant &element, const QString &key, const QString &record)
{
    if (kindOf(element) != Kind::Map) {
        throw JsonTypeError(QStringLiteral("%1: every element of \"%2\" must be an object, found %3")
                                .arg(record, key, kindName(kindOf(element))));
    }
    return mapOf(element);
}

QJsonValue jsonText(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonInteger(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonBool(const std::optional<bool> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace RecordJson
