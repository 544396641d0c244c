/*
 * Turns a loosely typed configuration map into a ReviewPromptConfig and answers which platforms
 * may show the prompt and which store address they get. For each setting, firstOf picks a value
 * among several accepted key spellings, and a reader converts it, falling back to a default when
 * it is absent or unusable. Bad input therefore never stops the reading. The platform names and
 * store address prepared here are what allowsPlatform and resolveStoreUrl later rely on.
 */
#include "app/core/review/review_prompt_config.h"

#include "app/core/config/app_settings.h"
#include "platform/json_value.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace {
// The value of the first key present with a non-null value.
std::optional<QVariant> firstOf(const QVariantMap &map, std::initializer_list<const char *> keys)
{
    // Key order is priority. A null value does not end the search: with "enabled" null and
    // "active" true, the result is true.
    for (const char *key : keys) {
        const auto it = map.constFind(QLatin1String(key));
        if (it != map.constEnd() && it->isValid() && !it->isNull())
            return *it;
    }
    return std::nullopt;
}

bool isText(const QVariant &value) { return value.typeId() == QMetaType::QString; }

bool readFlag(const std::optional<QVariant> &value, bool fallback)
{
    if (!value)
        return fallback;
    if (value->typeId() == QMetaType::Bool)
        return value->toBool();
    if (JsonValue::isNumber(*value))
        return value->toDouble() != 0;
    // Unreadable values keep the fallback instead of becoming false, so a word such as "maybe"
    // cannot switch a setting off.
    if (!isText(*value))
        return fallback;
    const QString text = value->toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes")
        || text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no")
        || text == QLatin1String("off"))
        return false;
    return fallback;
}

int readInteger(const std::optional<QVariant> &value, int fallback, int low, int high)
{
    std::optional<double> number;
    if (value) {
        if (JsonValue::isNumber(*value)) {
            const double real = value->toDouble();
            // NaN and infinity are left out, since NaN would survive the clamp and cannot be
            // converted to int.
            if (std::isfinite(real))
                number = std::trunc(real);
        } else if (value->canConvert<QString>()) {
            bool ok = false;
            // Text must be a whole decimal number: "7" is accepted, but "7.9" gives the fallback,
            // whereas the number 7.9 is cut to 7.
            const qint64 parsed = value->toString().trimmed().toLongLong(&ok, 10);
            if (ok)
                number = double(parsed);
        }
    }
    if (!number)
        return fallback;
    // Clamping happens while the value is still a double, so a huge number cannot overflow the
    // int. With a range of 1 to 100000, 500000 becomes 100000.
    return int(std::clamp(*number, double(low), double(high)));
}

QString readText(const std::optional<QVariant> &value, const QString &fallback)
{
    const QString text = value ? value->toString().trimmed() : QString();
    // Blank text counts as absent, so a label cannot be emptied by the configuration.
    return text.isEmpty() ? fallback : text;
}

ReviewPromptMetric readMetric(const std::optional<QVariant> &value)
{
    static const QStringList appOpenWords = {QStringLiteral("app_open"), QStringLiteral("app"), QStringLiteral("open"),
                                             QStringLiteral("launch")};
    if (value && appOpenWords.contains(value->toString().trimmed().toLower()))
        return ReviewPromptMetric::appOpen;
    // Absent and unknown words both select the video metric.
    return ReviewPromptMetric::videoPlay;
}

QString readStoreUrl(const std::optional<QVariant> &value)
{
    if (!value)
        return QString();
    const QUrl url(value->toString().trimmed(), QUrl::StrictMode);
    // Only an https address with a host is kept. Anything else becomes empty, which
    // resolveStoreUrl takes as "no address configured".
    if (!url.isValid() || url.host().isEmpty() || url.scheme().toLower() != QLatin1String("https"))
        return QString();
    return url.toString();
}

QSet<QString> readPlatforms(const std::optional<QVariant> &value)
{
    QStringList pieces;
    if (value) {
        // List elements are trimmed but not split, so each must hold one name. Plain text is split
        // instead: "Android; iOS|all" ends up as android, ios and all.
        if (value->typeId() == QMetaType::QVariantList || value->typeId() == QMetaType::QStringList) {
            for (const QVariant &element : value->toList())
                pieces << element.toString().trimmed();
        } else {
            static const QRegularExpression separators(QStringLiteral("[,;|\\s]+"));
            for (const QString &piece : value->toString().split(separators))
                pieces << piece.trimmed();
        }
    }
    QSet<QString> platforms;
    for (const QString &piece : std::as_const(pieces)) {
        if (!piece.isEmpty())
            platforms.insert(piece.toLower());
    }
    // Keeps the set from being empty; a configuration that names no platform means android alone.
    if (platforms.isEmpty())
        platforms.insert(QStringLiteral("android"));
    return platforms;
}

// Gives the same trimmed lower-case form that readPlatforms stores, so " IOS " matches "ios".
QString platformId(const QString &platform) { return platform.trimmed().toLower(); }
} // namespace

ReviewPromptConfig ReviewPromptConfig::fromMap(const QVariantMap &map)
{
    ReviewPromptConfig c;
    // Each field of the fresh object serves as its own fallback, so the defaults live in the type
    // and not here.
    c.enabled = readFlag(firstOf(map, {"enabled", "enable", "active"}), c.enabled);
    c.metric = readMetric(firstOf(map, {"metric", "event", "count_event", "countEvent"}));
    // The lower limit is 1, so a configured 0 becomes 1; the other numbers below may be 0.
    c.trigger_count = readInteger(firstOf(map, {"trigger_count", "triggerCount", "after_every", "afterEvery", "count"}),
                                  c.trigger_count, 1, 100000);
    c.repeat_every = readInteger(firstOf(map, {"repeat_every", "repeatEvery"}), c.repeat_every, 0, 100000);
    c.cooldown_days = readInteger(firstOf(map, {"cooldown_days", "cooldownDays"}), c.cooldown_days, 0, 3650);
    c.max_prompts = readInteger(firstOf(map, {"max_prompts", "maxPrompts"}), c.max_prompts, 0, 1000);
    c.min_days_after_install = readInteger(firstOf(map, {"min_days_after_install", "minDaysAfterInstall"}),
                                           c.min_days_after_install, 0, 3650);
    c.platforms = readPlatforms(firstOf(map, {"platforms", "platform", "target_platforms", "targetPlatforms"}));
    c.only_store_build = readFlag(firstOf(map, {"only_store_build", "onlyStoreBuild"}), c.only_store_build);
    c.store_url = readStoreUrl(firstOf(map, {"store_url", "storeUrl", "play_url", "playUrl", "url"}));
    c.title = readText(firstOf(map, {"title"}), c.title);
    c.message = readText(firstOf(map, {"message", "body", "description"}), c.message);
    c.positive_label = readText(firstOf(map, {"positive_label", "positiveLabel", "positive_button"}), c.positive_label);
    c.negative_label = readText(firstOf(map, {"negative_label", "negativeLabel", "negative_button"}), c.negative_label);
    c.feedback_label = readText(firstOf(map, {"feedback_label", "feedbackLabel"}), c.feedback_label);
    c.feedback_enabled = readFlag(firstOf(map, {"feedback_enabled", "feedbackEnabled"}), c.feedback_enabled);
    return c;
}

bool ReviewPromptConfig::allowsPlatform(const QString &platform) const
{
    const QString id = platformId(platform);
    // An unnamed platform is refused even when the set contains "all".
    if (id.isEmpty())
        return false;
    return platforms.contains(id) || platforms.contains(QStringLiteral("all"));
}

QString ReviewPromptConfig::resolveStoreUrl(const QString &platform) const
{
    const QString id = platformId(platform);
    // A configured address serves both android and ios. Without one, android gets the built-in
    // listing and other platforms get empty text, so callers must handle an empty result.
    if (!store_url.isEmpty())
        return id == QLatin1String("android") || id == QLatin1String("ios") ? store_url : QString();
    return id == QLatin1String("android") ? AppSettings::androidStoreListingUrl : QString();
}
