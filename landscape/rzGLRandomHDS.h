#pragma once
// The landscape: a height-data source for the terrain renderer that owns a square
// height map, its normal and light maps, every build parameter and the build
// pipeline that turns the parameters into a finished landscape.
//
//   tGLBaseRandomHDS    parameters, shading fields, progress, land-cover hook
//   tGLCustomRandomHDS  maps, pipeline, height queries, map sizing, tile serving
//   tGLFractalHDS       diamond-square heights from Depth, Amplitude, Roughness
//
// The pipeline steps live in one file each (fractal_heights, rain_erosion,
// shaping, normals_lightmap, texture_creation, tile_serving).
#include <cstdint>
#include <functional>
#include <string>

#include "landscape/colour.h"
#include "landscape/maps.h"
#include "platform/height_data_source.h"
#include "platform/terrain_renderer.h"
#include "platform/vector_geometry.h"

namespace landscape {

using platform::TColorVector;
using platform::TGLCoordinates;
using platform::TGLTerrainRenderer;
using platform::TVector4f;

class tGLBaseRandomHDS;

// The land-cover callback: a routine plus the object it is bound to. It returns
// the unlit colour of texel (x, y) at height z with the given normal (a copy).
using tLandCoverRoutine = TColorVector (*)(void* object, tGLBaseRandomHDS* sender, int x, int y, double z,
                                           TVector4f normal);
struct tLandCoverEvent {
  tLandCoverRoutine Code = nullptr;
  void* Object = nullptr;
  TColorVector operator()(tGLBaseRandomHDS* sender, int x, int y, double z, TVector4f normal) const {
    return Code(Object, sender, x, y, z, normal);
  }
};

// A height not computed yet.
inline constexpr float UndefinedHeight = -999.0f;

// A height's altitude on the scale 0 (lowest) ... 1000 (highest), formed at
// extended precision.
inline float RelativeAltitudeOf(float h, float minHeight, float heightRange) {
  const long double height = h;
  return static_cast<float>((height - minHeight) / heightRange * 1000.0L);
}

// Process-wide count of landscapes made; names the next one.
extern int LandscapeCount;

class tGLBaseRandomHDS : public platform::THeightDataSource {
 public:
  explicit tGLBaseRandomHDS(void* owner = nullptr);
  ~tGLBaseRandomHDS() override;

  // Component name; prefixes the per-tile material names.
  std::string Name;

  // --- Published properties (writers only store, except where noted) ---
  float AmbientLight = 0;
  bool Cyclic() const { return cyclic_; }
  virtual void SetCyclic(bool value) = 0;
  bool LandCover = false;
  bool Lighting = false;
  bool LightSmoothing = false;
  std::string MaterialName;
  bool PrimerLandscape = false;
  bool Sea = false;
  // Stored as SeaElevation = value x 128 height units.
  float SeaLevel() const { return static_cast<float>(static_cast<long double>(SeaElevation) / 128.0L); }
  void SetSeaLevel(float value) { SeaElevation = static_cast<float>(static_cast<long double>(value) * 128.0L); }
  // Stored as TransparencyDepth = value x 128 height units.
  float SeaTransparency() const {
    return static_cast<float>(static_cast<long double>(TransparencyDepth) / 128.0L);
  }
  void SetSeaTransparency(float value) {
    TransparencyDepth = static_cast<float>(static_cast<long double>(value) * 128.0L);
  }
  std::int32_t Seed = 0;
  bool Shadows = false;
  TGLTerrainRenderer* TerrainRenderer() const { return terrainRenderer_; }
  virtual void SetTerrainRenderer(TGLTerrainRenderer* renderer) = 0;
  std::int32_t TextureScale = 0;

  // --- Public fields ---
  bool Stepped = false;
  std::int32_t StepCount = 0;
  std::int32_t MapSize = 0;  // grid cells per side; set only by SetMapSize
  TVector4f LightDirection{};
  TVector4f LightColor{};
  float SeaElevation = 0;
  bool RainErosion = false;
  float ErosionRate = 0;
  float DepositionRate = 0;
  bool SeaErosion = false;
  float BeachHeight = 0;
  std::int32_t TaskProgress = 0;
  bool LifeErosion = false;
  float Robustness = 0;
  float TransparencyDepth = 0;
  tLandCoverEvent LandCoverCallback;

  // An event without code installs DefaultLandCover bound to this landscape.
  void SetLandCoverCallback(tLandCoverEvent callback);
  // Stores direction with x, y, z scaled to unit length and w = 0.
  void SetLightDirection(TVector4f direction);

  // "Basic" land cover: jittered blue at or below the sea surface, jittered green
  // above; one draw of the generator per texel.
  TColorVector DefaultLandCover(tGLBaseRandomHDS* sender, int x, int y, double z, TVector4f normal);

 protected:
  bool cyclic_ = false;
  TGLTerrainRenderer* terrainRenderer_ = nullptr;
};

class tGLCustomRandomHDS : public tGLBaseRandomHDS {
 public:
  explicit tGLCustomRandomHDS(void* owner = nullptr);
  ~tGLCustomRandomHDS() override;

  float MaxHeight = 0;
  float MinHeight = 0;
  float HeightRange = 0;
  std::string TaskName;
  // Brings an integer grid point into the map: WrapPoint or ClampPoint.
  void (tGLCustomRandomHDS::*ConstrainPoint)(int& x, int& y) const = nullptr;
  tMapOfSingle HeightMap;
  tMapOfSingle LightMap;
  tMapOfVector NormalMap;

  // Called with each pipeline step's name just before it runs, and with null
  // when the pipeline ends; lets a tool time the steps. Empty by default.
  std::function<void(const char* step)> OnPipelineStep;

  void SetTerrainRenderer(TGLTerrainRenderer* renderer) override;
  void SetCyclic(bool value) override;

  // Runs the whole build pipeline once.
  void GenerateLandscape();
  void ResetHeights();
  virtual void ComputeHeights() = 0;
  // Sizes the maps to size + 1 points per side and the renderer's tiling.
  void SetMapSize(int size);

  void WrapPoint(int& x, int& y) const;
  void ClampPoint(int& x, int& y) const;
  float PointHeight(int x, int y) const {
    (this->*ConstrainPoint)(x, y);
    return HeightMap[x][y];
  }
  float InterpolatedHeight(float x, float y) const;
  float RelativeAltitude(int x, int y) const;
  // The linked renderer's Scale, live. Fails with "No TerrainRenderer defined".
  TGLCoordinates& RendererScale() const;
  float InnerExtentX() const;
  float InnerExtentY() const;

  // Texture tiles along each side: MapSize div the linked renderer's TileSize.
  // Fails with "No TerrainRenderer defined".
  int TilesPerSide() const;

  // Handler installed as the renderer's OnGetTerrainBounds for a bounded ground.
  void GetTerrainBounds(float& l, float& t, float& r, float& b) const;

  // Pipeline steps.
  void ErodeByRain();
  void ErodeByLife();
  void ErodeBySea();
  void MakeSteps();
  void LevelSea();
  void MatchCyclicEdges();
  void ComputeNormals();
  void ComputeLightMap();
  void ResetLightMap();
  void CreateTextures();

 protected:
  void PrepareTile(platform::THeightData& tile) override;

 private:
  // The linked renderer; fails with "No TerrainRenderer defined".
  TGLTerrainRenderer& Renderer() const;
  void ReleaseTileTextures();
  // Empties the linked renderer's bounds handler if it still calls this landscape.
  void DropBoundsHandler();
  void RunStep(const char* name, void (tGLCustomRandomHDS::*step)());
};

class tGLFractalHDS : public tGLCustomRandomHDS {
 public:
  explicit tGLFractalHDS(void* owner = nullptr);

  std::int32_t Amplitude() const { return amplitude_; }
  void SetAmplitude(std::int32_t value);
  std::int32_t Depth() const { return depth_; }
  void SetDepth(std::int32_t value);
  float Roughness() const { return roughness_; }
  void SetRoughness(float value) { roughness_ = value; }

  void ComputeHeights() override;

 private:
  std::int32_t amplitude_ = 0;
  std::int32_t depth_ = 0;
  float roughness_ = 0;
};

// If height holds exactly UndefinedHeight, it becomes value.
inline void SetIfUndefined(float& height, float value) {
  if (height == UndefinedHeight) height = value;
}

// Diamond-square fill of map (side N + 1, N = 2^depth) from seed; only points
// holding UndefinedHeight are computed. Returns the extremes of the means in
// minHeight and maxHeight.
void BuildFractalHeights(tMapOfSingle& map, int depth, std::int32_t seed, std::int32_t amplitude, float roughness,
                         bool cyclic, float& minHeight, float& maxHeight);

}  // namespace landscape
