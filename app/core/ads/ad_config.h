#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One ad unit of the advertising configuration.
struct AdUnitConfig
{
    QString key;
    QString value;
    bool enabled = false;
    QString comment;

    // {"key", "value", "enabled", "comment"}, compact JSON in that order.
    QByteArray toJson() const;
};

// One relay of the advertising configuration.
struct RelayConfig
{
    QString name;
    QString url;
    QString proxy_username;
    QString proxy_password;
    QString proxy_mode;
    qint64 proxy_ttl_seconds = 0;

    // {"name", "url", "proxy_username", "proxy_password", "proxy_mode",
    // "proxy_ttl_seconds"}, compact JSON in that order.
    QByteArray toJson() const;
};

// The advertising and app configuration. This build reads no configuration
// into it; the ads service always holds these defaults.
struct AdConfig
{
    QString package_name;
    QString app_name = QStringLiteral("Lunaveo!؟");
    QString app_id;
    qint64 ad_min_interval_seconds = 0;
    qint64 ad_max_per_session = 0;
    qint64 max_ad_viewe_per_day = 0;
    qint64 ad_retry_count = 0;
    qint64 ads_status = 0;
    QString country_code;
    QString language_code;
    QStringList language_tags;
    QString network_operator_code;
    std::optional<qint64> timezone_offset_minutes;
    QString version = QStringLiteral("1");
    QString update_title;
    QString update_desc;
    QString update_url;
    bool should_update = false;
    QList<AdUnitConfig> ad_units;
    qint64 is_ir = 0;
    QString visitor_country;
    QList<RelayConfig> relays;
    QString interstitial_unit_id;
    QString connect_interstitial_unit_id;

    // The defaults, with the package and ad-network ids of the settings.
    static AdConfig defaults();

    // Compact JSON with the keys in the order above;
    // "timezone_offset_minutes" only when it has a value.
    QByteArray toJson() const;
};
