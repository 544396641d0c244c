#pragma once

#include <QString>

// Built-in settings of the app. Values that a deployment changes come from
// the dotenv file (envValue); these are the defaults behind them.
namespace AppSettings {
// The local API when DEBUG_API_BASE_URL is not set: plain HTTP on loopback.
inline const QString localApiDefaultBaseUrl = QStringLiteral("http://127.0.0.1:3000");
// Country codes of the legacy service region.
inline const QStringList serviceRegionCountries = {QStringLiteral("ir"), QStringLiteral("af"),
                                                   QStringLiteral("ae")};
// The release platform the review prompt reports.
inline const QString releasePlatform = QStringLiteral("macos");
// The advertising configuration's package and ad-network application ids.
inline const QString adPackageName = QStringLiteral("app.lunaveo.desktop");
inline const QString adNetworkAppId = QStringLiteral("orvanta-ads-app-0000");
// The app's listing on the Android store, for the review prompt when its
// settings name no store link.
inline const QString androidStoreListingUrl = QStringLiteral("https://store.orvanta.test/apps/app.lunaveo.android");
// The remote configuration object of the object store, tried first when no
// known base answers at start. Its query already carries an empty
// "versionId="; the dotenv key CONFIG_OBJECT_STORE_URL replaces it.
inline const QString configObjectStoreUrlKey = QStringLiteral("CONFIG_OBJECT_STORE_URL");
inline const QString configObjectStoreUrl =
    QStringLiteral("https://objects.orvanta.test/lunaveo-config/config.v2.txt?versionId=");
}
