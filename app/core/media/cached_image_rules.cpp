/*
 * Turns the sizes, tier and flags of an image view into placeholder measures and picture sources.
 * The CachedImage functions hold the rules and take absent values as optionals; the
 * CachedImageRules methods translate QML's plain numbers into that form and delegate. The source
 * methods settle a decode width, and for rounded pictures a crop, then let
 * AppImageProvider::sourceFor() write the string. Nothing here keeps state between calls.
 */
#include "app/core/media/cached_image_rules.h"

#include "app/core/media/app_image_provider.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {
// Zero counts as given, so a view of width 0 gets a placeholder side of 0 rather than the default.
std::optional<qreal> given(qreal value)
{
    if (std::isnan(value) || value < 0)
        return std::nullopt;
    return value;
}
} // namespace

qreal CachedImage::placeholderSide(std::optional<qreal> width, std::optional<qreal> height, qreal maxWidth,
                                   qreal maxHeight)
{
    std::optional<qreal> side;
    // Keeps the smallest value seen so far: width 300, height 200 and a maximum height of 150 end
    // at 150.
    auto take = [&side](qreal value) { side = side ? std::min(*side, value) : value; };
    if (width)
        take(*width);
    if (height)
        take(*height);
    if (std::isfinite(maxWidth) && maxWidth > 0)
        take(maxWidth);
    if (std::isfinite(maxHeight) && maxHeight > 0)
        take(maxHeight);
    // The default of 120 is also the threshold of showsText(), so a view with no known size shows
    // its text.
    return side.value_or(120);
}

bool CachedImage::showsText(qreal side) { return side >= 120; }

// A side of 120 gives 6.6, raised to 9; 200 gives 11; 300 gives 16.5, lowered to 12.
qreal CachedImage::textSize(qreal side) { return std::clamp(0.055 * side, 9.0, 12.0); }

bool CachedImage::usesHeroShimmer(bool heroShimmer, PosterImageTier tier)
{
    return heroShimmer && tier == PosterImageTier::hero;
}

std::optional<int> CachedImage::decodeWidth(std::optional<int> given, PosterImageTier tier)
{
    // A given width of 0 or less falls through to the tier, which for `full` yields nullopt.
    if (given && *given > 0)
        return given;
    return posterTierDecodeWidth(tier);
}

std::optional<int> CachedImage::decodeWidthForDrawn(std::optional<int> given, PosterImageTier tier, qreal drawnWidth,
                                                    qreal devicePixelRatio)
{
    const std::optional<int> width = decodeWidth(given, tier);
    // Before layout has produced a usable width there is nothing to narrow to.
    if (!(drawnWidth > 0) || !std::isfinite(drawnWidth))
        return width;
    constexpr int step = 40;
    // A ratio of 0, below 0 or NaN counts as 1.
    const qreal pixels = drawnWidth * (devicePixelRatio > 0 ? devicePixelRatio : 1.0);
    // 130 points at a ratio of 2 are 260 pixels, or 6.5 steps, rounded up to 280. The small
    // subtraction stops floating-point noise from pushing an exact multiple up a whole step.
    const int drawn = int(std::ceil(pixels / step - 1e-9)) * step;
    // With those 280 pixels a hero picture drops from 720 to 280, a card stays at 200, and `full`,
    // having no width, takes 280.
    return width ? std::min(*width, drawn) : drawn;
}

PosterImageTier CachedImageRules::tierOf(int tier)
{
    // The range is checked before the cast, so an unknown number from QML becomes a card instead
    // of an enum value no switch handles.
    if (tier < int(PosterImageTier::thumb) || tier > int(PosterImageTier::full))
        return PosterImageTier::card;
    return PosterImageTier(tier);
}

qreal CachedImageRules::placeholderSide(qreal width, qreal height, qreal maxWidth, qreal maxHeight) const
{
    return CachedImage::placeholderSide(given(width), given(height), maxWidth, maxHeight);
}

bool CachedImageRules::usesHeroShimmer(bool heroShimmer, int tier) const
{
    return CachedImage::usesHeroShimmer(heroShimmer, tierOf(tier));
}

QString CachedImageRules::source(const QString &url, int tier, int memCacheWidth) const
{
    const std::optional<int> callerWidth = memCacheWidth > 0 ? std::optional<int>(memCacheWidth) : std::nullopt;
    return AppImageProvider::sourceFor(url, CachedImage::decodeWidth(callerWidth, tierOf(tier)));
}

QString CachedImageRules::sourceAtWidth(const QString &url, int width) const
{
    // No tier is consulted here: a width of 0 or less means the picture's own size.
    return AppImageProvider::sourceFor(url, width > 0 ? std::optional<int>(width) : std::nullopt);
}

QString CachedImageRules::roundedSource(const QString &url, int tier, int memCacheWidth, qreal width, qreal height,
                                        qreal radius) const
{
    const std::optional<AppImageProvider::RoundedCrop> crop = AppImageProvider::cropFor(width, height, radius);
    if (!crop)
        return source(url, tier, memCacheWidth);
    const std::optional<int> callerWidth = memCacheWidth > 0 ? std::optional<int>(memCacheWidth) : std::nullopt;
    // The cast gives null when the application object is not a QGuiApplication; the ratio is then
    // 1.
    const auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return AppImageProvider::sourceFor(
        url, CachedImage::decodeWidthForDrawn(callerWidth, tierOf(tier), width, gui ? gui->devicePixelRatio() : 1.0),
        crop);
}

QString CachedImageRules::roundedSourceAtWidth(const QString &url, int decodeWidth, qreal width, qreal height,
                                               qreal radius) const
{
    // Unlike roundedSource(), the decode width is not narrowed to the drawn one. When cropFor()
    // finds nothing to cut, the result equals that of sourceAtWidth().
    return AppImageProvider::sourceFor(url, decodeWidth > 0 ? std::optional<int>(decodeWidth) : std::nullopt,
                                       AppImageProvider::cropFor(width, height, radius));
}
