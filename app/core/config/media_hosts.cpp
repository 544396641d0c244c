/*
 * Looks up the media host addresses through one helper, settingOr, which asks for the dotenv value
 * on each call.
 */
#include "app/core/config/media_hosts.h"

#include "platform/dotenv.h"

namespace MediaHosts {

namespace {
QString settingOr(const char *key, const char *builtIn)
{
    const auto value = envValue(QString::fromLatin1(key));
    // A blank value counts as unset, so "IMAGE_HOST_URL=" keeps the built-in host.
    if (value && !value->trimmed().isEmpty())
        return value->trimmed();
    return QString::fromLatin1(builtIn);
}
}

QString imageHost()
{
    return settingOr(kImageHostKey, kBuiltInImageHost);
}

QString defaultFileHost()
{
    return settingOr(kFileHostKey, kBuiltInFileHost);
}

QString artistsImageBase()
{
    return settingOr(kArtistsImageBaseKey, kBuiltInArtistsImageBase);
}

} // namespace MediaHosts
