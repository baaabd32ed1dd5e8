#pragma once
// File names of the seven land-cover images, in their loading order: read by
// the program and orvanta-gen, written by the texture-image generator.

#include <array>

namespace app {

inline constexpr const char* kMossFile = "mousse_1.jpg";
inline constexpr const char* kSeaFile = "Sea.jpg";
inline constexpr const char* kSnowFile = "004_neige.jpg";
inline constexpr const char* kRockFile = "017Roche.jpg";
inline constexpr const char* kDarkSandFile = "058terresable-sombre.jpg";
inline constexpr const char* kEarthGrassFile = "nature073-Terre+Herbe.jpg";
inline constexpr const char* kLightSandFile = "057terresable-Clair.jpg";

// All seven, in loading order.
inline constexpr std::array<const char*, 7> kTextureImageFiles = {
    kMossFile, kSeaFile, kSnowFile, kRockFile, kDarkSandFile, kEarthGrassFile, kLightSandFile};

// The picture that covers every tile when land cover is off, until the user
// picks another: the earth-and-grass image that ships with the program.
inline constexpr const char* kDefaultTextureFile = kEarthGrassFile;

}  // namespace app
