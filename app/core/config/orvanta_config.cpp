#include "app/core/config/orvanta_config.h"

#include "app/core/config/addressing_settings.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/media_hosts.h"
#include "app/core/services/local_store.h"
#include "app/core/utils/json_read.h"
#include "app/core/services/stored_keys.h"

#include <QJsonDocument>

namespace {
std::optional<bool> strictBool(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        throw JsonRead::typeError(key, QStringLiteral("bool"), value);
    return value.toBool();
}

std::optional<QString> urlText(const QJsonObject &json, const QString &key)
{
    const auto text = JsonRead::anyText(json, key);
    if (!text)
        return std::nullopt;
    return normalizeApiUrl(*text);
}

QJsonValue orNull(const std::optional<bool> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
} // namespace

Config Config::fromJson(const QJsonObject &json)
{
    using JsonRead::strictText;
    Config config;
    config.baseUrl = urlText(json, QStringLiteral("baseUrl"));
    config.fileUrl = urlText(json, QStringLiteral("fileUrl"));
    config.telegram = strictText(json, QStringLiteral("telegram"));
    config.instgram = strictText(json, QStringLiteral("instgram"));
    config.iranDonateGetWay = strictText(json, QStringLiteral("iranDonateGetWay"));
    config.irPicGetway = strictText(json, QStringLiteral("irPicGetway"));
    config.dollorDonateGetWay = strictText(json, QStringLiteral("dollorDonateGetWay"));
    config.dollorPicGateway = strictText(json, QStringLiteral("dollorPicGateway"));
    config.showBanner = strictText(json, QStringLiteral("showBanner"));
    config.BannerPictureUrl = strictText(json, QStringLiteral("BannerPictureUrl"));
    config.BannerActionType = strictText(json, QStringLiteral("BannerActionType"));
    config.BannerActionData = strictText(json, QStringLiteral("BannerActionData"));
    config.viewShow = strictBool(json, QStringLiteral("viewShow"));
    config.enableSubtitle = strictBool(json, QStringLiteral("enableSubtitle"));
    config.download_free_maximum = JsonRead::strictInteger(json, QStringLiteral("download_free_maximum"));
    config.free_to_users_paid_videos = strictBool(json, QStringLiteral("free_to_users_paid_videos"));
    return config;
}

QJsonObject Config::toJson() const
{
    using JsonRead::orNull;
    return QJsonObject{
        {QStringLiteral("baseUrl"), orNull(baseUrl)},
        {QStringLiteral("fileUrl"), orNull(fileUrl)},
        {QStringLiteral("telegram"), orNull(telegram)},
        {QStringLiteral("instgram"), orNull(instgram)},
        {QStringLiteral("iranDonateGetWay"), orNull(iranDonateGetWay)},
        {QStringLiteral("irPicGetway"), orNull(irPicGetway)},
        {QStringLiteral("dollorDonateGetWay"), orNull(dollorDonateGetWay)},
        {QStringLiteral("dollorPicGateway"), orNull(dollorPicGateway)},
        {QStringLiteral("showBanner"), orNull(showBanner)},
        {QStringLiteral("BannerPictureUrl"), orNull(BannerPictureUrl)},
        {QStringLiteral("BannerActionType"), orNull(BannerActionType)},
        {QStringLiteral("BannerActionData"), orNull(BannerActionData)},
        {QStringLiteral("viewShow"), ::orNull(viewShow)},
        {QStringLiteral("enableSubtitle"), ::orNull(enableSubtitle)},
        {QStringLiteral("download_free_maximum"), ::orNull(download_free_maximum)},
        {QStringLiteral("free_to_users_paid_videos"), ::orNull(free_to_users_paid_videos)},
    };
}

OrvantaConfig OrvantaConfig::fromJson(const QJsonObject &json)
{
    OrvantaConfig document;
    const QJsonValue inner = json.value(QStringLiteral("config"));
    if (inner.isObject())
        document.config = Config::fromJson(inner.toObject());
    else if (!inner.isUndefined() && !inner.isNull())
        throw JsonRead::typeError(QStringLiteral("config"), QStringLiteral("object"), inner);
    return document;
}

QJsonObject OrvantaConfig::toJson() const
{
    if (!config)
        return QJsonObject();
    return QJsonObject{{QStringLiteral("config"), config->toJson()}};
}

OrvantaConfig loadCachedConfig()
{
    const OrvantaConfig empty{Config()};
    const QVariant stored = localStoreRead(StoredKeys::remoteConfig);
    if (stored.typeId() != QMetaType::QString || stored.toString().isEmpty())
        return empty;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return empty;
    try {
        return OrvantaConfig::fromJson(document.object());
    } catch (const JsonTypeError &) {
        return empty;
    }
}

QString resolveFileBaseUrl()
{
    const OrvantaConfig cached = loadCachedConfig();
    if (cached.config && cached.config->fileUrl) {
        const QString file = cached.config->fileUrl->trimmed();
        if (file.startsWith(QLatin1String("http://")) || file.startsWith(QLatin1String("https://")))
            return normalizeApiUrl(file);
    }
    return normalizeApiUrl(MediaHosts::defaultFileHost());
}

QStringList configBootstrapUrls()
{
    QStringList urls;
    const auto add = [&urls](const QString &candidate) {
        const QString url = normalizeApiUrl(candidate);
        if (!url.isEmpty() && !urls.contains(url))
            urls.append(url);
    };
    add(ApiBaseUrlResolver::envValue(QStringLiteral("CONFIG_OBJECT_URL")));
    add(ApiBaseUrlResolver::envValue(QStringLiteral("CONFIG_URL")));
    for (const QString &item : splitUrlList(ApiBaseUrlResolver::envValue(QStringLiteral("CONFIG_BOOTSTRAP_URLS"))))
        add(item);
    add(AddressingSettings::value(AddressingSettings::configCdnUrlKey, AddressingSettings::configCdnUrl));
    add(ApiBaseUrlResolver::envValue(QStringLiteral("GITHUB_URL")));
    return urls;
}
