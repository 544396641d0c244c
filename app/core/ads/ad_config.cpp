/*
 * Serialises the advertising configuration to compact JSON text with a fixed key order.
 * QJsonObject would sort its keys, so the text is assembled from byte arrays instead.
 * OrderedObject collects finished members, and listJson joins items that have already serialised
 * themselves. AdConfig::toJson puts the unit and relay lists together this way and inserts them as
 * raw text.
 */
#include "app/core/ads/ad_config.h"

#include "app/core/config/app_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {
// A JSON object written member by member, so the keys keep their order.
class OrderedObject
{
public:
    OrderedObject &add(const QString &key, const QJsonValue &value) { return addRaw(key, text(value)); }
    // `json` must already be valid JSON, since it is inserted as it stands; the key is escaped
    // here. Adding a key twice writes two members and does not replace the first.
    OrderedObject &addRaw(const QString &key, const QByteArray &json)
    {
        m_members.append(text(QJsonValue(key)) + ':' + json);
        return *this;
    }
    // With no members this gives "{}".
    QByteArray json() const { return '{' + m_members.join(',') + '}'; }

    // The compact JSON text of one value.
    static QByteArray text(const QJsonValue &value)
    {
        // QJsonDocument takes an array or object at the top, so a single value is wrapped in an
        // array and the brackets are cut off: 5 becomes "[5]", and mid(1, 1) leaves "5".
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    }

private:
    // Finished "key":value texts in insertion order, without commas; json() adds those.
    QList<QByteArray> m_members;
};

// T needs a const toJson() that returns JSON text. An empty list gives "[]".
template<typename T>
QByteArray listJson(const QList<T> &items)
{
    QList<QByteArray> elements;
    for (const T &item : items)
        elements.append(item.toJson());
    return '[' + elements.join(',') + ']';
}
} // namespace

QByteArray AdUnitConfig::toJson() const
{
    return OrderedObject()
        .add(QStringLiteral("key"), key)
        .add(QStringLiteral("value"), value)
        .add(QStringLiteral("enabled"), enabled)
        .add(QStringLiteral("comment"), comment)
        .json();
}

QByteArray RelayConfig::toJson() const
{
    return OrderedObject()
        .add(QStringLiteral("name"), name)
        .add(QStringLiteral("url"), url)
        .add(QStringLiteral("proxy_username"), proxy_username)
        .add(QStringLiteral("proxy_password"), proxy_password)
        .add(QStringLiteral("proxy_mode"), proxy_mode)
        .add(QStringLiteral("proxy_ttl_seconds"), proxy_ttl_seconds)
        .json();
}

AdConfig AdConfig::defaults()
{
    // Fields not set below keep the initial values from the struct.
    AdConfig config;
    config.package_name = AppSettings::adPackageName;
    config.app_id = AppSettings::adNetworkAppId;
    return config;
}

QByteArray AdConfig::toJson() const
{
    OrderedObject object;
    object.add(QStringLiteral("package_name"), package_name)
        .add(QStringLiteral("app_name"), app_name)
        .add(QStringLiteral("app_id"), app_id)
        .add(QStringLiteral("ad_min_interval_seconds"), ad_min_interval_seconds)
        .add(QStringLiteral("ad_max_per_session"), ad_max_per_session)
        .add(QStringLiteral("max_ad_viewe_per_day"), max_ad_viewe_per_day)
        .add(QStringLiteral("ad_retry_count"), ad_retry_count)
        .add(QStringLiteral("ads_status"), ads_status)
        .add(QStringLiteral("country_code"), country_code)
        .add(QStringLiteral("language_code"), language_code)
        .add(QStringLiteral("language_tags"), QJsonArray::fromStringList(language_tags))
        .add(QStringLiteral("network_operator_code"), network_operator_code);
    // The chain is split here so that the optional key lands between "network_operator_code" and
    // "version". The value may be dereferenced only inside this check.
    if (timezone_offset_minutes)
        object.add(QStringLiteral("timezone_offset_minutes"), *timezone_offset_minutes);
    // The two lists go through addRaw because they are JSON text already; add would need a
    // QJsonValue and encode it again.
    object.add(QStringLiteral("version"), version)
        .add(QStringLiteral("update_title"), update_title)
        .add(QStringLiteral("update_desc"), update_desc)
        .add(QStringLiteral("update_url"), update_url)
        .add(QStringLiteral("should_update"), should_update)
        .addRaw(QStringLiteral("ad_units"), listJson(ad_units))
        .add(QStringLiteral("is_ir"), is_ir)
        .add(QStringLiteral("visitor_country"), visitor_country)
        .addRaw(QStringLiteral("relays"), listJson(relays))
        .add(QStringLiteral("interstitial_unit_id"), interstitial_unit_id)
        .add(QStringLiteral("connect_interstitial_unit_id"), connect_interstitial_unit_id);
    return object.json();
}
