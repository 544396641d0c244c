#include "app/features/feature_home/data/home_data_getter.h"

#include "app/core/services/local_store.h"
#include "app/core/utils/json_read.h"
#include "app/core/services/stored_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<QString> HomeDataGetter::configText(const QJsonValue &body)
{
    if (body.isUndefined() || body.isNull())
        return std::nullopt;
    if (body.isString()) {
        const QString text = body.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    return JsonRead::textForm(body);
}

bool HomeDataGetter::isUsableConfig(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonValue inner = document.object().value(QStringLiteral("config"));
    if (!inner.isObject())
        return false;
    const QJsonObject config = inner.toObject();
    const QString base = JsonRead::anyText(config, QStringLiteral("baseUrl"), QString()).trimmed();
    const QString file = JsonRead::anyText(config, QStringLiteral("fileUrl"), QString()).trimmed();
    return base.startsWith(QLatin1String("http")) && (file.isEmpty() || file.startsWith(QLatin1String("http")));
}

std::optional<HttpResponse> HomeDataGetter::cachedConfigResponse()
{
    const QVariant stored = localStoreRead(StoredKeys::remoteConfig);
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const auto text = configText(QJsonValue(stored.toString()));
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
