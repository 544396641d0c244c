#include "app/core/media/poster_image_tier.h"

#include "app/core/utils/url_text.h"

#include "app/core/api/api_path.h"
#include "app/core/config/media_hosts.h"
#include "app/core/config/orvanta_config.h"

#include <QRegularExpression>
#include <QUrl>

std::optional<int> posterTierDecodeWidth(PosterImageTier tier)
{
    switch (tier) {
    case PosterImageTier::thumb: return 120;
    case PosterImageTier::card: return 200;
    case PosterImageTier::row: return 280;
    case PosterImageTier::hero: return 720;
    case PosterImageTier::full: break;
    }
    return std::nullopt;
}

std::optional<int> posterTierDecodeHeight(PosterImageTier tier)
{
    const auto width = posterTierDecodeWidth(tier);
    if (!width)
        return std::nullopt;
    return *width * 3 / 2;
}

int posterTierUrlSize(PosterImageTier tier)
{
    switch (tier) {
    case PosterImageTier::thumb:
    case PosterImageTier::card:
    case PosterImageTier::row:
        return 300;
    case PosterImageTier::hero:
    case PosterImageTier::full:
        break;
    }
    return 600;
}

namespace PosterUrls {
QString fileBase() { return resolveFileBaseUrl(); }
}

bool isAbsoluteImageUrl(const QString &text)
{
    // Written for ECMAScript semantics: "$" is the very end of the text, "."
    // is any character but a line terminator and "\s" is Unicode white space.
    static const QRegularExpression pattern(
        QStringLiteral("^(https?|ftp)://[^\\s/$.?#][^\\n\\r\\x{2028}\\x{2029}][^\\s]*\\z"),
        QRegularExpression::CaseInsensitiveOption
            | QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

QString resolveImageUrl(const QString &path)
{
    if (isAbsoluteImageUrl(path))
        return path;
    return withoutTrailingSlashes(PosterUrls::fileBase()) + QStringLiteral("/orvanta/images/") + path;
}

namespace {
// An address under the image host or the file base the app is configured
// with: the app built it itself (a path resolved once already), so its
// scheme is the configured one and stays.
bool underConfiguredImageBase(const QString &url)
{
    for (const QString &configured : {MediaHosts::imageHost(), PosterUrls::fileBase()}) {
        const QString base = withoutTrailingSlashes(configured);
        if (!base.isEmpty() && url.startsWith(base + QLatin1Char('/'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}
} // namespace

QString resolvePosterUrl(const std::optional<QString> &path, const std::optional<QString> &id,
                         PosterImageTier tier)
{
    const QString p = path.value_or(QString()).trimmed();
    if (p.isEmpty()) {
        const QString i = id.value_or(QString()).trimmed();
        if (i.isEmpty())
            return QString();
        // The id and its extension are one path segment, whatever the id
        // holds ("/", "?", "#", "%", dots): it can only name an image file.
        return withoutTrailingSlashes(MediaHosts::imageHost())
            + QStringLiteral("/files/image/videos/%1/").arg(posterTierUrlSize(tier))
            + encodePathSegment(i + QStringLiteral(".jpg"));
    }
    if (!isAbsoluteImageUrl(p))
        return resolveImageUrl(p);
    const QUrl url(p, QUrl::StrictMode);
    if (!url.isValid())
        return p;
    if (url.scheme() == QLatin1String("http") && !url.host().isEmpty() && !underConfiguredImageBase(p)) {
        // Only the scheme changes; the rest of the address stays as written.
        return QStringLiteral("https") + p.mid(4);
    }
    return p;
}

QString posterUrlOf(const std::optional<QString> &path, const std::optional<QString> &id,
                    PosterImageTier tier)
{
    return resolvePosterUrl(path, id, tier);
}

QString imageUrlOf(const std::optional<QString> &path)
{
    const QString text = path.value_or(QString()).trimmed();
    return text.isEmpty() ? QString() : resolveImageUrl(text);
}
