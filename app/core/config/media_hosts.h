#pragma once

#include <QString>

// Addresses of the image and file hosts. Each is a setting: the dotenv key
// named below overrides the built-in value.
namespace MediaHosts {

// Base of the pre-sized poster images ("IMAGE_HOST_URL").
QString imageHost();
// The file host used when the remote configuration names none
// ("FILE_HOST_URL").
QString defaultFileHost();

// Base of the artists' pictures ("ARTISTS_IMAGE_BASE_URL").
QString artistsImageBase();

inline constexpr const char *kImageHostKey = "IMAGE_HOST_URL";
inline constexpr const char *kFileHostKey = "FILE_HOST_URL";
inline constexpr const char *kArtistsImageBaseKey = "ARTISTS_IMAGE_BASE_URL";
inline constexpr const char *kBuiltInArtistsImageBase = "https://artists.orvanta.test";
inline constexpr const char *kBuiltInImageHost = "https://img.orvanta.test";
inline constexpr const char *kBuiltInFileHost = "https://files.orvanta.test";

} // namespace MediaHosts
