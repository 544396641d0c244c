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
}
