/*
 * Builds the location and arguments of a title page and pushes it on the router, and works out the
 * base URL of the local API from the environment.
 */
#include "app/core/utils/constants.h"

#include "app/core/utils/url_text.h"

#include "app/core/config/app_settings.h"

#include "platform/dotenv.h"
#include "toolkit/router.h"

#include <QUrl>

void Constants::openDetailPage(const QVariant &pic, const QString &tag, const std::optional<QString> &type,
                               const std::optional<QString> &commonTag, const QString &hero, bool deepLink)
{
    const QString trimmed = tag.trimmed();
    if (trimmed.isEmpty())
        return;
    // Encoded as a URI component: everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ).
    const QString location =
        QStringLiteral("/detail/") + QString::fromLatin1(QUrl::toPercentEncoding(trimmed, "!*'()"));
    // An absent optional becomes an invalid QVariant, so both keys stay in the map and hold a null
    // value.
    const auto optional = [](const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); };
    const QVariantMap arguments{
        {QStringLiteral("tag"), trimmed},
        {QStringLiteral("deepLinking"), deepLink},
        {QStringLiteral("pic"), pic},
        {QStringLiteral("heroTag"), hero},
        {QStringLiteral("commonTag"), optional(commonTag)},
        {QStringLiteral("type"), optional(type)},
    };
    Router::instance().toNamed(location, arguments);
}

QString localApiBaseUrl()
{
    // Blanks are trimmed first, since one after the last slash would keep that slash from being
    // trailing. An unset variable and a blank one both lead to the default.
    const QString base = withoutTrailingSlashes(envValue(QStringLiteral("DEBUG_API_BASE_URL")).value_or(QString()).trimmed());
    return base.isEmpty() ? AppSettings::localApiDefaultBaseUrl : base;
}
