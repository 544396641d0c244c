#include "app/features/feature_home/data/home_data_getter.h"

#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "platform/json_value.h"

std::optional<QString> HomeDataGetter::configText(const QVariant &body)
{
    switch (JsonValue::kindOf(body)) {
    case JsonValue::Kind::Null:
        return std::nullopt;
    case JsonValue::Kind::Text: {
        const QString text = body.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    default:
        return JsonValue::textForm(body);
    }
}

bool HomeDataGetter::isUsableConfig(const QString &text)
{
    const auto document = JsonValue::decodeObject(text.toUtf8());
    if (!document)
        return false;
    const QVariant inner = document->value(QStringLiteral("config"));
    if (JsonValue::kindOf(inner) != JsonValue::Kind::Map)
        return false;
    const QVariantMap config = inner.toMap();
    const QString base = JsonValue::textForm(config.value(QStringLiteral("baseUrl"))).value_or(QString()).trimmed();
    const QString file = JsonValue::textForm(config.value(QStringLiteral("fileUrl"))).value_or(QString()).trimmed();
    return base.startsWith(QLatin1String("http")) && (file.isEmpty() || file.startsWith(QLatin1String("http")));
}

std::optional<HttpResponse> HomeDataGetter::cachedConfigResponse()
{
    const QVariant stored = localStoreRead(StoredKeys::remoteConfig);
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const auto text = configText(stored.toString());
    if (!text || !isUsableConfig(*text))
        return std::nullopt;
    HttpResponse response;
    response.statusCode = 200;
    response.statusMessage = QStringLiteral("OK (cache)");
    response.request.path = QStringLiteral("local-cache://config");
    response.url = QUrl(QStringLiteral("local-cache://config"));
    response.body = stored.toString().toUtf8();
    response.data = stored.toString();
    return response;
}
