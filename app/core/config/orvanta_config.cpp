/*
 * Converts the remote configuration document between JSON and structs, reads its cached copy, and
 * works out the file base URL and the addresses the document is fetched from. Cached text passes
 * from loadCachedConfig to OrvantaConfig::fromJson and on to Config::fromJson; a JsonTypeError
 * raised on the way ends as an empty Config. resolveFileBaseUrl builds on this and keeps its last
 * result in a static, keyed by the stored text. configBootstrapUrls works from settings alone and
 * does not use the cached document.
 */
#include "app/core/config/orvanta_config.h"

#include "app/core/config/addressing_settings.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/media_hosts.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/utils/record_json.h"
#include "platform/json_value.h"

namespace {
const QString kConfig = QStringLiteral("Config");

// An absent value returns before normalising, so a missing key stays nullopt and is not mistaken
// for an empty URL.
std::optional<QString> urlText(const QVariantMap &json, const QString &key)
{
    const auto text = RecordJson::textFormAt(json, key);
    if (!text)
        return std::nullopt;
    return normalizeApiUrl(*text);
}
} // namespace

Config Config::fromJson(const QVariantMap &json)
{
    using RecordJson::optBool;
    using RecordJson::optText;
    Config config;
    config.baseUrl = urlText(json, QStringLiteral("baseUrl"));
    config.fileUrl = urlText(json, QStringLiteral("fileUrl"));
    config.telegram = optText(json, QStringLiteral("telegram"), kConfig);
    config.instgram = optText(json, QStringLiteral("instgram"), kConfig);
    config.iranDonateGetWay = optText(json, QStringLiteral("iranDonateGetWay"), kConfig);
    config.irPicGetway = optText(json, QStringLiteral("irPicGetway"), kConfig);
    config.dollorDonateGetWay = optText(json, QStringLiteral("dollorDonateGetWay"), kConfig);
    config.dollorPicGateway = optText(json, QStringLiteral("dollorPicGateway"), kConfig);
    config.showBanner = optText(json, QStringLiteral("showBanner"), kConfig);
    config.BannerPictureUrl = optText(json, QStringLiteral("BannerPictureUrl"), kConfig);
    config.BannerActionType = optText(json, QStringLiteral("BannerActionType"), kConfig);
    config.BannerActionData = optText(json, QStringLiteral("BannerActionData"), kConfig);
    config.viewShow = optBool(json, QStringLiteral("viewShow"), kConfig);
    config.enableSubtitle = optBool(json, QStringLiteral("enableSubtitle"), kConfig);
    config.download_free_maximum = RecordJson::optInteger(json, QStringLiteral("download_free_maximum"), kConfig);
    config.free_to_users_paid_videos = optBool(json, QStringLiteral("free_to_users_paid_videos"), kConfig);
    return config;
}

// Mirrors fromJson key for key, odd spellings included. A field added to one needs its entry in
// the other, or it is lost on a round trip.
QJsonObject Config::toJson() const
{
    using RecordJson::jsonBool;
    using RecordJson::jsonText;
    return QJsonObject{
        {QStringLiteral("baseUrl"), jsonText(baseUrl)},
        {QStringLiteral("fileUrl"), jsonText(fileUrl)},
        {QStringLiteral("telegram"), jsonText(telegram)},
        {QStringLiteral("instgram"), jsonText(instgram)},
        {QStringLiteral("iranDonateGetWay"), jsonText(iranDonateGetWay)},
        {QStringLiteral("irPicGetway"), jsonText(irPicGetway)},
        {QStringLiteral("dollorDonateGetWay"), jsonText(dollorDonateGetWay)},
        {QStringLiteral("dollorPicGateway"), jsonText(dollorPicGateway)},
        {QStringLiteral("showBanner"), jsonText(showBanner)},
        {QStringLiteral("BannerPictureUrl"), jsonText(BannerPictureUrl)},
        {QStringLiteral("BannerActionType"), jsonText(BannerActionType)},
        {QStringLiteral("BannerActionData"), jsonText(BannerActionData)},
        {QStringLiteral("viewShow"), jsonBool(viewShow)},
        {QStringLiteral("enableSubtitle"), jsonBool(enableSubtitle)},
        {QStringLiteral("download_free_maximum"), RecordJson::jsonInteger(download_free_maximum)},
        {QStringLiteral("free_to_users_paid_videos"), jsonBool(free_to_users_paid_videos)},
    };
}

OrvantaConfig OrvantaConfig::fromJson(const QVariantMap &json)
{
    OrvantaConfig document;
    if (const auto inner = RecordJson::optMap(json, QStringLiteral("config"), QStringLiteral("OrvantaConfig")))
        document.config = Config::fromJson(*inner);
    return document;
}

QJsonObject OrvantaConfig::toJson() const
{
    // A document without an inner object is written as {} and not as {"config": null}, so the
    // absence survives a round trip.
    if (!config)
        return QJsonObject();
    return QJsonObject{{QStringLiteral("config"), config->toJson()}};
}

OrvantaConfig loadCachedConfig()
{
    // The fallback holds a Config whose fields are all absent. A document that decodes but has no
    // "config" key still gives a nullopt config, so callers must test it before use.
    const OrvantaConfig empty{Config()};
    const QVariant stored = localStoreRead(StoredKeys::remoteConfig);
    // The type is tested first because toString() would also turn a stored number into text.
    if (stored.typeId() != QMetaType::QString || stored.toString().isEmpty())
        return empty;
    const auto document = JsonValue::decodeObject(stored.toString().toUtf8());
    if (!document)
        return empty;
    try {
        return OrvantaConfig::fromJson(*document);
    } catch (const JsonTypeError &) {
        return empty;
    }
}

QString resolveFileBaseUrl()
{
    // Every relative poster path asks for the file base, hundreds of times
    // for one home page: the stored configuration is decoded again only when
    // its text has changed since the last call.
    struct Decoded
    {
        QString text;
        std::optional<QString> fileUrl;
    };
    static std::optional<Decoded> last;
    const QVariant stored = localStoreRead(StoredKeys::remoteConfig);
    const QString text = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    // The first call decodes even when the stored text is empty, because last holds nothing yet.
    if (!last || last->text != text) {
        const OrvantaConfig cached = loadCachedConfig();
        std::optional<QString> fileUrl;
        if (cached.config && cached.config->fileUrl) {
            const QString file = cached.config->fileUrl->trimmed();
            // A value that has neither prefix at this point leaves fileUrl unset, and the default
            // file host is used.
            if (file.startsWith(QLatin1String("http://")) || file.startsWith(QLatin1String("https://")))
                fileUrl = normalizeApiUrl(file);
        }
        // Stored even when no usable URL was found, so a missing or unreadable configuration is
        // not decoded again on each call.
        last = Decoded{text, fileUrl};
    }
    if (last->fileUrl)
        return *last->fileUrl;
    // The default is asked for on each call and is not kept in last, which describes the stored
    // text alone.
    return normalizeApiUrl(MediaHosts::defaultFileHost());
}

QStringList configBootstrapUrls()
{
    QStringList urls;
    // Normalising comes before the duplicate test, so two spellings with the same normal form
    // count once. The first one keeps its place: if CONFIG_URL and GITHUB_URL agree, the address
    // stays at the earlier position.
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
