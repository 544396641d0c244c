#pragma once

#include <QJsonObject>
#include <QVariantMap>
#include <QString>
#include <QStringList>

#include <optional>

// The inner object of the remote configuration document. Every field may be
// absent. The JSON keys are the document's own and are used as they stand.
struct Config
{
    // Any JSON value, as text, normalised as an API URL.
    std::optional<QString> baseUrl;
    std::optional<QString> fileUrl;
    std::optional<QString> telegram;
    std::optional<QString> instgram;
    std::optional<QString> iranDonateGetWay;
    std::optional<QString> irPicGetway;
    std::optional<QString> dollorDonateGetWay;
    std::optional<QString> dollorPicGateway;
    // The home bottom banner shows only for exactly "true".
    std::optional<QString> showBanner;
    std::optional<QString> BannerPictureUrl;
    std::optional<QString> BannerActionType;
    std::optional<QString> BannerActionData;
    std::optional<bool> viewShow;
    std::optional<bool> enableSubtitle;
    std::optional<qint64> download_free_maximum;
    std::optional<bool> free_to_users_paid_videos;

    // Throws JsonTypeError for a field of another JSON type than its own.
    static Config fromJson(const QVariantMap &json);
    // All sixteen keys, absent ones as null.
    QJsonObject toJson() const;

    bool operator==(const Config &) const = default;
};

// The remote configuration document {"config": {...}}.
struct OrvantaConfig
{
    std::optional<Config> config;

    // Throws JsonTypeError as Config::fromJson does.
    static OrvantaConfig fromJson(const QVariantMap &json);
    QJsonObject toJson() const;
};

// The cached copy under "config"; an empty Config when it is missing or
// unreadable. Never throws.
OrvantaConfig loadCachedConfig();
// The cached "fileUrl" when it is an http(s) URL, else the built-in file host.
QString resolveFileBaseUrl();
// The addresses of the remote configuration document, in fetch order:
// CONFIG_OBJECT_URL, CONFIG_URL, CONFIG_BOOTSTRAP_URLS, the built-in CDN
// address, GITHUB_URL; normalised, without empties and repeats.
QStringList configBootstrapUrls();
