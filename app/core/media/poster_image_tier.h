#pragma once

#include <QString>
#include <optional>

// Size tiers of poster and artwork images, and the functions that build every
// poster and image address of the app.
enum class PosterImageTier { thumb, card, row, hero, full };

// Width at which a cached image of the tier is decoded in memory; nullopt for
// `full` (decoded at the image's own size).
std::optional<int> posterTierDecodeWidth(PosterImageTier tier);
// One and a half times the decode width; nullopt for `full`.
std::optional<int> posterTierDecodeHeight(PosterImageTier tier);
// The path segment that selects a pre-sized image on the image host.
int posterTierUrlSize(PosterImageTier tier);

// The poster address of a title from a path (absolute or relative to the file
// base) or, when the path is blank, from the title's id on the image host
// (the id percent-encoded inside its one path segment).
// Plain http addresses are upgraded to https. Never fails; blank path and id
// give the empty text.
QString resolvePosterUrl(const std::optional<QString> &path, const std::optional<QString> &id,
                         PosterImageTier tier = PosterImageTier::card);
// Same as resolvePosterUrl.
QString posterUrlOf(const std::optional<QString> &path, const std::optional<QString> &id,
                    PosterImageTier tier = PosterImageTier::card);
// An absolute image address: absolute ones unchanged, anything else placed
// under the images folder of the file base. The path is not trimmed.
QString resolveImageUrl(const QString &path);
// The address of a picture whose path comes from an answer or a stored value
// (an avatar, an icon, a banner): blank gives the empty text (no picture),
// anything else resolveImageUrl of the trimmed path.
QString imageUrlOf(const std::optional<QString> &path);
// Case-insensitive "^(https?|ftp)://[^\s/$.?#].[^\s]*$".
bool isAbsoluteImageUrl(const QString &text);

namespace PosterUrls {
// The file base that relative image paths go under: the cached remote
// configuration's file URL when it is http(s), else the file host setting.
QString fileBase();
}
