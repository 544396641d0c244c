/*
 * Reads update answers of two formats into typed records, and orders and labels the version texts
 * they carry. Both fromJson readers are mostly lenient: a missing or odd value becomes a default
 * or an absent optional, and only the legacy links can fail the reading, which
 * readLegacyUpdateAnswer turns into a failed state. toJson writes the v2 record back in the shape
 * its fromJson takes, so a stored answer reads the same way as a fresh one. Comparison works on
 * ParsedVersion, never on the raw text, unless a text cannot be parsed.
 */
#include "app/core/services/app_update_check_result.h"

#include "app/core/utils/record_json.h"
#include "platform/json_value.h"

#include <QRegularExpression>

std::optional<ParsedVersion> ParsedVersion::parse(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('v')) || t.startsWith(QLatin1Char('V')))
        t = t.mid(1);
    // A lone "v" has become empty by now and is refused like a blank text.
    if (t.isEmpty())
        return std::nullopt;
    // Only the first number is required. "v1.2-rc1" arrives as "1.2-rc1" and gives 1, 2, an empty
    // third group read as 0, and the suffix "-rc1". The dot option lets the suffix run over line
    // breaks; without it such a text would not match at all.
    static const QRegularExpression shape(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?(.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    ParsedVersion v;
    v.major = m.captured(1).toInt();
    v.minor = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    v.patch = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    v.suffix = m.captured(4).trimmed();
    return v;
}

int compareAppVersions(const QString &a, const QString &b)
{
    const std::optional<ParsedVersion> pa = ParsedVersion::parse(a);
    const std::optional<ParsedVersion> pb = ParsedVersion::parse(b);
    if (!pa && !pb)
        return 0;
    if (!pa)
        return -1;
    if (!pb)
        return 1;
    // The first differing number decides and the later ones are not looked at. For "1.10.0"
    // against "1.9.3" the majors tie and 10 > 9 answers 1, where a text comparison would put
    // "1.10.0" first.
    for (const auto &[x, y] : {std::pair{pa->major, pb->major}, {pa->minor, pb->minor}, {pa->patch, pb->patch}}) {
        if (x != y)
            return x < y ? -1 : 1;
    }
    // This has to come before the tests for an empty suffix: two plain releases both have one, and
    // would otherwise answer 1 whichever way round they are passed.
    if (pa->suffix == pb->suffix)
        return 0;
    // A release is newer than its pre-releases.
    if (pa->suffix.isEmpty())
        return 1;
    if (pb->suffix.isEmpty())
        return -1;
    // Two pre-releases of the same numbers go by plain text order, so "-alpha" is older than
    // "-beta".
    return pa->suffix < pb->suffix ? -1 : 1;
}

QString formatVersionLabel(const QString &version, std::optional<qint64> build)
{
    QString label = version.trimmed();
    if (label.endsWith(QLatin1String("-release")))
        label.chop(int(qstrlen("-release")));
    // Trimmed again because "2.4.0 -release" still ends in a blank once the ending is cut off.
    label = label.trimmed();
    if (build)
        label += QStringLiteral(" (%1)").arg(*build);
    return label;
}

namespace {
using JsonValue::Kind;

QString textAt(const QVariantMap &map, const QString &key, const QString &fallback = QString())
{
    return RecordJson::textFormAt(map, key, fallback);
}

// A whole number, or a text of digits; nothing otherwise.
std::optional<qint64> buildAt(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    switch (JsonValue::kindOf(value)) {
    case Kind::Integer:
        return value.toLongLong();
    case Kind::Text: {
        bool ok = false;
        // The whole trimmed text has to be a number: " 45 " gives 45, "45-rc" gives nothing.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A missing or non-object value counts as an empty object.
QVariantMap objectAt(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return JsonValue::kindOf(value) == Kind::Map ? value.toMap() : QVariantMap();
}

std::optional<QString> trimmedTextAt(const QVariantMap &map, const QString &key)
{
    const std::optional<QString> text = RecordJson::textFormAt(map, key);
    // Blank text counts as absent, so an optional that is set here always holds something to use.
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

QVariantMap versionJson(const QString &version, std::optional<qint64> build)
{
    QVariantMap out{{QStringLiteral("version"), version}};
    // Leaving the key out, rather than writing a 0, lets buildAt read the build as absent again.
    if (build)
        out.insert(QStringLiteral("build"), *build);
    return out;
}

// The boolean true, the text "true" or the number 1.
bool trueForm(const QVariant &value)
{
    switch (JsonValue::kindOf(value)) {
    case Kind::Boolean:
        return value.toBool();
    case Kind::Text:
        // Only this exact spelling counts; "True" and "1" as texts are false.
        return value.toString() == QLatin1String("true");
    case Kind::Integer:
        return value.toLongLong() == 1;
    case Kind::Real:
        return value.toDouble() == 1.0;
    default:
        return false;
    }
}

// A text value, the empty text when absent; a present value of another type
// fails the reading.
std::optional<QString> strictText(const QVariantMap &map, const QString &key)
{
    return RecordJson::optText(map, key, QStringLiteral("LegacyAppUpdateCheckResult"));
}
} // namespace

AppUpdateCheckResult AppUpdateCheckResult::fromJson(const QVariantMap &json)
{
    AppUpdateCheckResult r;
    r.platform = textAt(json, QStringLiteral("platform"));
    // A missing status becomes "ok", so an incomplete answer does not block the app.
    r.status = textAt(json, QStringLiteral("status"), QStringLiteral("ok"));
    r.storeUrl = textAt(json, QStringLiteral("store_url"));
    const QVariantMap current = objectAt(json, QStringLiteral("current"));
    const QVariantMap latest = objectAt(json, QStringLiteral("latest"));
    const QVariantMap minimum = objectAt(json, QStringLiteral("min_required"));
    r.currentVersion = textAt(current, QStringLiteral("version"));
    r.currentBuild = buildAt(current, QStringLiteral("build"));
    r.latestVersion = textAt(latest, QStringLiteral("version"));
    r.latestBuild = buildAt(latest, QStringLiteral("build"));
    r.minimumVersion = textAt(minimum, QStringLiteral("version"));
    r.minimumBuild = buildAt(minimum, QStringLiteral("build"));
    r.releaseNotes = RecordJson::textFormAt(json, QStringLiteral("release_notes"));
    r.androidApkUrl = trimmedTextAt(json, QStringLiteral("android_apk_url"));
    r.androidPlayUrl = trimmedTextAt(json, QStringLiteral("android_play_url"));
    return r;
}

QVariantMap AppUpdateCheckResult::toJson() const
{
    QVariantMap out{
        {QStringLiteral("platform"), platform},
        {QStringLiteral("status"), status},
        {QStringLiteral("store_url"), storeUrl},
        {QStringLiteral("current"), versionJson(currentVersion, currentBuild)},
        {QStringLiteral("latest"), versionJson(latestVersion, latestBuild)},
        {QStringLiteral("min_required"), versionJson(minimumVersion, minimumBuild)},
    };
    if (releaseNotes)
        out.insert(QStringLiteral("release_notes"), *releaseNotes);
    if (androidApkUrl)
        out.insert(QStringLiteral("android_apk_url"), *androidApkUrl);
    if (androidPlayUrl)
        out.insert(QStringLiteral("android_play_url"), *androidPlayUrl);
    return out;
}

LegacyAppUpdateCheckResult LegacyAppUpdateCheckResult::fromJson(const QVariantMap &json)
{
    LegacyAppUpdateCheckResult r;
    // The presence of the key, not its value, tells the two answer formats apart. A null
    // "need_update" therefore means no update, and the "data" text is not consulted.
    const bool flagged = json.contains(QStringLiteral("need_update"));
    if (flagged)
        r.updateAvailable = trueForm(json.value(QStringLiteral("need_update")));
    else
        r.updateAvailable =
            textAt(json, QStringLiteral("data")).contains(QStringLiteral("update available"));
    // The flag has no effect without an update, so mandatory implies updateAvailable.
    r.mandatory = r.updateAvailable && json.contains(QStringLiteral("mandatory"))
                  && trueForm(json.value(QStringLiteral("mandatory")));

    const QVariant build = json.value(QStringLiteral("latest_build"));
    if (JsonValue::kindOf(build) == Kind::Integer) {
        r.latestBuild = build.toLongLong();
    } else if (const std::optional<QString> text = JsonValue::textForm(build)) {
        // "v2.3-45" reads as 2345.
        QString digits;
        // Digits are gathered from the whole text, whatever stands between them.
        for (const QChar c : *text) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        }
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        // A text without digits, or with more than a qint64 can hold, gives 0.
        r.latestBuild = ok ? n : 0;
    }

    r.title = textAt(json, QStringLiteral("title"));
    r.changelog = textAt(json, QStringLiteral("changelog"));
    r.message = textAt(json, QStringLiteral("message"));
    if (r.message.isEmpty())
        r.message = r.changelog;

    // Without an update the url stays empty, and links of a wrong type go unnoticed.
    if (r.updateAvailable) {
        if (flagged) {
            const std::optional<QString> url = strictText(json, QStringLiteral("url"));
            const std::optional<QString> link = strictText(json, QStringLiteral("link"));
            // "url" wins over "link", but both have been read by now, so a "link" that is not text
            // fails the reading even beside a usable "url".
            r.url = url ? *url : link.value_or(QString());
        } else {
            // This format has only "link", and a value that is not text gives an empty url instead
            // of an error.
            const QVariant link = json.value(QStringLiteral("link"));
            r.url = JsonValue::kindOf(link) == Kind::Text ? link.toString() : QString();
        }
    }
    return r;
}

DataState<LegacyAppUpdateCheckResult> readLegacyUpdateAnswer(const HttpResponse &response)
{
    if (response.statusCode != 200)
        return DataFailed(response.statusMessage);
    const std::optional<QVariantMap> object = JsonValue::objectIn(response.data);
    if (!object)
        return DataFailed(QStringLiteral("invalid update response"));
    // The type error from a link that is not text ends here, so the caller gets a failed state
    // carrying its message instead of an exception.
    try {
        return DataSuccess{LegacyAppUpdateCheckResult::fromJson(*object)};
    } catch (const std::exception &error) {
        return DataFailed(QString::fromUtf8(error.what()));
    }
}
