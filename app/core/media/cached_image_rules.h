#pragma once

#include "app/core/media/poster_image_tier.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the cached image views decide before drawing: the side their loading
// and failure views measure, whether those views show their text and at what
// size, which placeholder a tier gets, and the width the picture is decoded at.
namespace CachedImage {
// The smallest of the given width and height and of the layout's maximum
// width and height (the last two only when finite and above 0); 120 when
// none is known.
qreal placeholderSide(std::optional<qreal> width, std::optional<qreal> height, qreal maxWidth, qreal maxHeight);
// Texts show from a side of 120 up.
bool showsText(qreal side);
// clamp(0.055 × side, 9, 12).
qreal textSize(qreal side);
// The hero shimmer only for the hero tier with the caller's flag set.
bool usesHeroShimmer(bool heroShimmer, PosterImageTier tier);
// The caller's width when it gives one (above 0), else the tier's.
std::optional<int> decodeWidth(std::optional<int> given, PosterImageTier tier);
// For a picture drawn `drawnWidth` points wide: the caller's width when it
// gives one, else the tier's, narrowed to the drawn width in device pixels
// rounded up to a step of 40 (a picture decoded wider than drawn only costs
// memory; the step keeps one decode across small changes of the drawn size).
// A caller's width is a bound like the tier's.
std::optional<int> decodeWidthForDrawn(std::optional<int> given, PosterImageTier tier, qreal drawnWidth,
                                       qreal devicePixelRatio);
} // namespace CachedImage

// The same for QML (singleton `CachedImageRules`); tiers are the values of
// `PosterImageTier` in order (0 thumb ... 4 full), and a negative or NaN
// number means "not given".
class CachedImageRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Tier { Thumb, Card, Row, Hero, Full };
    Q_ENUM(Tier)

    explicit CachedImageRules(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE qreal placeholderSide(qreal width, qreal height, qreal maxWidth, qreal maxHeight) const;
    Q_INVOKABLE bool showsText(qreal side) const { return CachedImage::showsText(side); }
    Q_INVOKABLE qreal textSize(qreal side) const { return CachedImage::textSize(side); }
    Q_INVOKABLE bool usesHeroShimmer(bool heroShimmer, int tier) const;
    // The provider source of `url` for the tier and the caller's width
    // (<= 0: the tier's); empty for a blank URL.
    Q_INVOKABLE QString source(const QString &url, int tier, int memCacheWidth) const;
    // The source of a picture decoded at exactly `width` (the circular image).
    Q_INVOKABLE QString sourceAtWidth(const QString &url, int width) const;
    // `source` cut to a picture drawn `width` x `height` with rounded
    // corners of `radius` (cover-cropped, corners in the bitmap), its cut no
    // wider than drawn; the plain source while the size or the radius is not
    // known yet.
    Q_INVOKABLE QString roundedSource(const QString &url, int tier, int memCacheWidth, qreal width, qreal height,
                                      qreal radius) const;
    // `sourceAtWidth` cut the same way.
    Q_INVOKABLE QString roundedSourceAtWidth(const QString &url, int decodeWidth, qreal width, qreal height,
                                             qreal radius) const;

    static PosterImageTier tierOf(int tier);
};
