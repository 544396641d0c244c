/*
 * Holds the app's shared helpers: build and platform values, random tags, text checks, premium and
 * region tests, device authorisation, picture compression and relative times. The authorisation
 * path runs from ensureUserAuthorized through Utils::authorizeDevice to Utils::isInServiceRegion,
 * and its outcome lives in the local store under the "logined", "Authorizedd" and "user_tag" keys.
 * Store writes made here are started without being awaited, so a function can finish before its
 * values are written. Time comes from the platform Clock, which the premium test, the picture
 * names and timeAgo share.
 */
#include "app/core/utils/utils.h"

#include "app/core/config/app_settings.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_startup.h"

#include "toolkit/async.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/dotenv.h"
#include "platform/json_value.h"
#include "platform/package_info.h"
#include "app/core/services/stored_keys.h"

#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>

#include <sodium.h>

QString appBuildNumber() { return PackageInfo::current().buildNumber; }

QString appReleasePlatformParam() { return AppSettings::releasePlatform; }

// Trimming and lower-casing come before the lookup, so " IR " is tested as "ir". An absent or
// blank code is never allowed.
bool isAllowedRegionCountry(const std::optional<QString> &countryCode)
{
    if (!countryCode)
        return false;
    const QString code = countryCode->trimmed().toLower();
    return !code.isEmpty() && AppSettings::serviceRegionCountries.contains(code);
}

QString appAccessFlag() { return envValue(QStringLiteral("APP_ACCESS")).value_or(QString()); }

QString randomAlphanumeric(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // sizeof counts the closing NUL, hence the minus one. The check ties the alphabet to the
    // literal 62 used in the draw below; change both together.
    static_assert(sizeof(alphabet) - 1 == 62);
    if (length <= 0)
        return QString();
    // sodium_init returns 1 when the library is already initialised, so repeated calls are fine
    // and only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("the system random generator is unavailable");
    QString text;
    text.reserve(length);
    // randombytes_uniform(62) yields 0 to 61 without the bias that a plain modulo would give to
    // the first letters.
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[randombytes_uniform(62)]);
    return text;
}

namespace {
// Starts the write and returns at once; callers can't tell from here when, or whether, the value
// has landed.
void storeDetached(const char *key, const QVariant &value)
{
    startDetached(localStoreWrite(QLatin1String(key), value), QStringLiteral("[Utils] store"));
}

// Dates as the store keeps them: ISO-8601, with "T" or a blank between date
// and time, with or without a zone.
QDateTime parseStoredDate(const QString &raw)
{
    const QString text = raw.trimmed();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Second try for text with a blank: only the first one is replaced, so "2024-05-01 12:30:00"
    // is read as "2024-05-01T12:30:00". Text that fits neither form comes back as an invalid
    // QDateTime, which callers must test.
    if (!parsed.isValid() && text.contains(QLatin1Char(' '))) {
        QString withT = text;
        withT[withT.indexOf(QLatin1Char(' '))] = QLatin1Char('T');
        parsed = QDateTime::fromString(withT, Qt::ISODateWithMs);
    }
    return parsed;
}
} // namespace

QCoro::Task<> initLocalTables()
{
    LocalTables *tables = findSeam<LocalTables>();
    if (!tables)
        throw std::runtime_error("DictionaryDataBaseHelper is not registered");
    co_await tables->initBoxes();
}

// Both flags must be true to skip authorisation; one alone runs it again. The tables are opened
// only after that step has completed, and without being awaited, so they may still be opening when
// this task ends.
QCoro::Task<> ensureUserAuthorized()
{
    if (!(localStoreFlag(StoredKeys::authorized) && localStoreFlag(StoredKeys::logined)))
        co_await Utils::authorizeDevice();
    startDetached(initLocalTables(), QStringLiteral("[Database] initLocalTables"));
}

// Each doubt counts as no premium: a missing status (read as "free_user"), a missing or blank
// expiry, a date that cannot be parsed, or a store read that throws. An expiry equal to the
// current moment has already ended.
bool hasActivePremium()
{
    try {
        const QVariant status = localStoreRead(StoredKeys::userStatus);
        if ((status.isValid() ? status.toString() : QStringLiteral("free_user")) != QLatin1String("premium"))
            return false;
        const QVariant expiry = localStoreRead(StoredKeys::premiumUntil);
        if (!expiry.isValid() || expiry.toString().trimmed().isEmpty())
            return false;
        const QDateTime end = parseStoredDate(expiry.toString());
        return end.isValid() && Clock::instance().now() < end;
    } catch (...) {
        return false;
    }
}

bool isJson(const QString &text)
{
    // Any one JSON value at the top level, scalars included.
    return JsonValue::decode(text.toUtf8()).has_value();
}

bool isUuid(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

QVariant readStoredValue(const QString &key) { return localStoreRead(key); }

// Keeps "could not tell" apart from "outside", because authorizeDevice withdraws authorisation on
// the latter. A missing lookup, a failed request, a blank country and an exception all end as
// unknown, each with a log entry.
QCoro::Task<ServiceRegion> Utils::isInServiceRegion()
{
    if (useV2Api())
        co_return ServiceRegion::inside;
    try {
        IpLocationLookup *lookup = findSeam<IpLocationLookup>();
        // Thrown into this function's own catch block, so a missing lookup is logged and answered
        // like a failed request.
        if (!lookup)
            throw std::runtime_error("the IP-location lookup is not available");
        const DataState<QString> answer = co_await lookup->countryCode();
        if (const auto *failed = answer.failure()) {
            logError(QStringLiteral("[Utils] Network request failed: ") + failed->error);
            co_return ServiceRegion::unknown;
        }
        const QString code = answer.value().trimmed();
        if (code.isEmpty()) {
            logError(QStringLiteral("[Utils] Network request failed: the answer carries no country"));
            co_return ServiceRegion::unknown;
        }
        co_return isAllowedRegionCountry(code) ? ServiceRegion::inside : ServiceRegion::outside;
    } catch (...) {
        logError(QStringLiteral("[Utils] Network request failed: ") + describeException(std::current_exception()));
    }
    co_return ServiceRegion::unknown;
}

// Decides in order: v2 mode authorises without a lookup, a legacy device with the access flag and
// a stored tag does too, and the rest depends on the region. Awaiting this task does not await the
// store writes it starts.
QCoro::Task<> Utils::authorizeDevice()
{
    const bool hasTag = localStoreRead(StoredKeys::userTag).isValid();
    if (useV2Api()) {
        // An existing tag is kept, so the device's identity survives repeated authorisation; only
        // a device without one gets a new 10-character tag.
        if (!hasTag)
            storeDetached("user_tag", randomAlphanumeric(10));
        storeDetached("logined", true);
        storeDetached("Authorizedd", true);
        co_return;
    }
    // The flag must be exactly "true"; "TRUE" or "1" goes on to the region lookup, as does a
    // device without a tag.
    if (appAccessFlag() == QLatin1String("true") && hasTag) {
        storeDetached("logined", true);
        storeDetached("Authorizedd", true);
        co_return;
    }
    switch (co_await isInServiceRegion()) {
    case ServiceRegion::inside:
        storeDetached("logined", true);
        storeDetached("Authorizedd", true);
        break;
    case ServiceRegion::outside:
        // The store is read again because the lookup above may have suspended for a while. Only a
        // stored tag is replaced, by one of 20 characters.
        if (localStoreRead(StoredKeys::userTag).isValid())
            storeDetached("user_tag", randomAlphanumeric(20));
        storeDetached("logined", false);
        storeDetached("Authorizedd", false);
        break;
    case ServiceRegion::unknown:
        // Without a definite answer the device keeps its identity and state.
        logWarning(QStringLiteral("[Utils] service region unknown; device authorisation left unchanged"));
        break;
    }
}

QString Utils::compressedImagePath(const QString &file, qint64 epochMs)
{
    const int slash = file.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? file.left(slash) : QString();
    return folder + QLatin1Char('/') + QString::number(epochMs) + QStringLiteral(".jpg");
}

QCoro::Task<std::optional<QString>> Utils::compressImage(QString file, int quality)
{
    constexpr int attempts = 5;
    constexpr int minimumWidth = 1920;
    constexpr int minimumHeight = 1080;
    // The name is fixed once before the loop, so each attempt writes to the same path instead of
    // leaving differently named files behind.
    const QString target = compressedImagePath(file, Clock::instance().nowMs());
    // An unreadable source and a failed write both use up an attempt. The next one starts afresh
    // from the file, without a pause.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        QImageReader reader(file);
        // Must be set before read(): the width and height used below are then those of the upright
        // picture.
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (image.isNull()) {
            logWarning(QStringLiteral("[Image] cannot read %1: %2").arg(file, reader.errorString()));
            continue;
        }
        // Larger pictures shrink until one side reaches its minimum.
        const qreal ratio = std::min(qreal(image.width()) / minimumWidth, qreal(image.height()) / minimumHeight);
        // The smaller of the two ratios is used, so neither side falls below its minimum. 4000 ×
        // 3000 gives 2.08 and 2.78; dividing by 2.08 makes it 1920 × 1440. 1600 × 1200 gives 0.83
        // and keeps its size.
        if (ratio > 1) {
            image = image.scaled(qRound(image.width() / ratio), qRound(image.height() / ratio), Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
        }
        // Only the pixels travel on: no text, colour profile or orientation.
        QImage clean(image.size(), QImage::Format_RGB32);
        // RGB32 has no transparency, so see-through parts of the source come out white.
        clean.fill(Qt::white);
        {
            // The inner block ends the painter before the writer reads the image.
            QPainter painter(&clean);
            painter.drawImage(0, 0, image);
        }
        QImageWriter writer(target, "jpeg");
        writer.setQuality(quality);
        if (writer.write(clean))
            co_return target;
        logWarning(QStringLiteral("[Image] cannot write %1: %2").arg(target, writer.errorString()));
    }
    co_return std::nullopt;
}

QString Utils::timeAgo(const QDateTime &time)
{
    // A time ahead gives a negative count, which the first test takes in. Each later division
    // drops the remainder: 7199 seconds is 1 hour.
    const qint64 seconds = time.secsTo(Clock::instance().now());
    if (seconds < 60)
        return QStringLiteral("همین الان");
    if (seconds < 3600)
        return QString::number(seconds / 60) + QStringLiteral(" دقیقه پیش");
    if (seconds < 86400)
        return QString::number(seconds / 3600) + QStringLiteral(" ساعت پیش");
    const qint64 days = seconds / 86400;
    if (days < 7)
        return QString::number(days) + QStringLiteral(" روز پیش");
    if (days < 30)
        return QString::number(days / 7) + QStringLiteral(" هفته پیش");
    // Tested before the months, so 364 days gives 12 months and 365 days gives 1 year. Weeks end
    // at 29 days, which gives 4.
    if (days >= 365)
        return QString::number(days / 365) + QStringLiteral(" سال پیش");
    return QString::number(days / 30) + QStringLiteral(" ماه پیش");
}
