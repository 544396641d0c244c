#pragma once

#include "app/core/resources/data_state.h"
#include "platform/http_response.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// A version text read as numbers: major, minor and patch, and what follows
// them. "v1.2" is 1.2.0; "1.2.0-beta" has the suffix "-beta".
struct ParsedVersion
{
    int major = 0;
    int minor = 0;
    int patch = 0;
    QString suffix;

    // Trimmed, one leading "v" or "V" dropped; nothing for an empty text or
    // one that does not start with digits.
    static std::optional<ParsedVersion> parse(const QString &text);
};

// Negative when `a` is older than `b`, 0 when they are the same, positive
// when newer. Unreadable versions are older than readable ones and equal to
// each other; a release is newer than its own pre-releases.
int compareAppVersions(const QString &a, const QString &b);

// The version without a trailing "-release", trimmed; with a build, followed
// by a blank and the build in parentheses: "2.4.0 (45)".
QString formatVersionLabel(const QString &version, std::optional<qint64> build = std::nullopt);

// The answer of the v2 update check.
struct AppUpdateCheckResult
{
    QString platform;
    // "required" blocks; any other value does not.
    QString status = QStringLiteral("ok");
    QString storeUrl;
    QString currentVersion;
    std::optional<qint64> currentBuild;
    QString latestVersion;
    std::optional<qint64> latestBuild;
    QString minimumVersion;
    std::optional<qint64> minimumBuild;
    std::optional<QString> releaseNotes;
    std::optional<QString> androidApkUrl;
    std::optional<QString> androidPlayUrl;
    // Set when the destination is resolved (Android answers only).
    std::optional<QString> resolvedUpdateUrl;
    std::optional<QString> destinationReasonCode;

    // Builds are whole numbers or texts of digits; anything else is absent.
    static AppUpdateCheckResult fromJson(const QVariantMap &json);
    // The keys fromJson reads, for the cache; never the resolved fields.
    QVariantMap toJson() const;
};
Q_DECLARE_METATYPE(AppUpdateCheckResult)

// The answer of the legacy "update.php".
struct LegacyAppUpdateCheckResult
{
    bool updateAvailable = false;
    bool mandatory = false;
    qint64 latestBuild = 0;
    QString title;
    QString message;
    QString changelog;
    QString url;

    // Throws JsonTypeError when a present "url" or "link" is not text.
    static LegacyAppUpdateCheckResult fromJson(const QVariantMap &json);
};

// The repository's reading of an "update.php" answer: a status other than
// 200 fails with its status message; a JSON object, or text holding one, is
// the answer; anything else fails with "invalid update response".
DataState<LegacyAppUpdateCheckResult> readLegacyUpdateAnswer(const HttpResponse &response);
