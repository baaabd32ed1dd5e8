#pragma once
// The landscape: a height-data source for the terrain renderer that owns a square
// height map, its normal and light maps, every build parameter and the build
// pipeline that turns the parameters into a finished landscape.
//
//   tGLBaseRandomHDS    parameters, shading fields, progress, land-cover hook
//   tGLCustomRandomHDS  maps, pipeline, height queries, map sizing, tile serving
//   tGLFractalHDS       diamond-square heights from Depth, Amplitude, Roughness
//
// The pipeline steps live in files of their own: fractal_fill (the heights),
// rain_erosion, shaping (the other shaping steps), normals, light_map (with
// light_map_smoothing), texture_creation (with texture_painting); tile_serving
// hands the finished heights to the renderer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
class FreshBlocks;

// The land-cover callback: a routine plus the object it is bound to. It returns
// the unlit colour of texel (x, y) at height z with the given normal (a copy).
using tLandCoverRoutine = TColorVector (*)(void* object, tGLBaseRandomHDS* sender, int x, int y, double z,
                                           TVector4f normal);

// What a land-cover routine draws from the shared generator for one texel,
// known without calling it. With it texture creation finds the generator's
// state at every tile and paints the tiles on both cores, with the same
// draws as painting them in order; the routine must then be safe to call from
// two threads at once for different texels (its draws go through Random(),
// which each thread may redirect).
struct tLandCoverDraws {
  // Draws every call makes.
  int Always = 0;
  // For a routine that makes one draw more for some texels: whether the call
  // for the texel at height z with this normal does, the generator standing at
  // state before the call. Null when no call does.
  bool (*OneMore)(const tGLBaseRandomHDS& sender, double z, const TVector4f& normal, std::uint32_t state) = nullptr;
};

struct tLandCoverEvent {
  tLandCoverRoutine Code = nullptr;
  void* Object = nullptr;
  // Null for a routine whose draws are unknown: its calls are made in texel
  // order on the building thread.
  const tLandCoverDraws* Draws = nullptr;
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

// Process-wide count of landscapes made; names the next one. Atomic: the window
// and the build worker make landscapes on different threads.
extern std::atomic<int> LandscapeCount;

class tGLBaseRandomHDS : public platform::THeightDataSource {
 public:
  explicit tGLBaseRandomHDS(void* owner = nullptr);
  ~tGLBaseRandomHDS() override;

  // Component name; prefixes the per-tile material names.
  std::string Name;

  // --- Published properties (writers only store, except where noted) ---
  float AmbientLight = 0.5f;
  bool Cyclic() const { return cyclic_; }
  virtual void SetCyclic(bool value) = 0;
  bool LandCover = true;
  bool Lighting = true;
  bool LightSmoothing = true;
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
  std::int32_t TextureScale = 1;

  // --- Public fields ---
  bool Stepped = false;
  std::int32_t StepCount = 0;
  std::int32_t MapSize = 0;  // grid cells per side; set only by SetMapSize
  TVector4f LightDirection{-1, 0, -1, 0};  // not of unit length; ComputeLightMap normalises it
  TVector4f LightColor{1, 1, 1, 0};
  float SeaElevation = 0;
  bool RainErosion = true;
  float ErosionRate = 0.5f;
  float DepositionRate = 0.5f;
  bool SeaErosion = false;
  float BeachHeight = 0.01f;
  std::int32_t TaskProgress = 0;
  bool LifeErosion = true;
  float Robustness = 1.0f;
  float TransparencyDepth = 0;
  // Landforms, each off at its default.
  // Island: the share of the side (up to 0.5) over which the heights fall to
  // below the sea at the map's border; 0: none.
  float IslandBand = 0;
  // River erosion: the stream power law's K (areas in points, distances in
  // cells, one unit of time per step); 0: none.
  float RiverErodibility = 0;
  std::int32_t RiverErosionSteps = 0;
  // Slope limit: the talus angle in degrees; 0: none.
  float TalusAngle = 0;
  // Rivers in the texture: texels whose drainage area exceeds this share of
  // the map's points show water.
  bool Rivers = false;
  float RiverSourceShare = 0;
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

  // Keep NormalMap and LightMap after the build instead of releasing them, for
  // an export that writes them; the build then computes the normals also with
  // LandCover off. Off by default: after a build only the heights are needed.
  bool KeepShadingMaps = false;

  void SetTerrainRenderer(TGLTerrainRenderer* renderer) override;
  void SetCyclic(bool value) override;

  // Runs the build pipeline once: ResetHeights (unless PrimerLandscape),
  // ComputeHeights, the shaping steps below whose switches are set, then
  // ComputeNormals (with LandCover or KeepShadingMaps), ComputeLightMap (with
  // Lighting and LandCover; ResetLightMap otherwise) and CreateTextures (with
  // LandCover). Afterwards HeightMap and its bounds are final, NormalMap and
  // LightMap are released (kept with KeepShadingMaps), the tile textures are
  // in the renderer's material library and every cached tile is marked dirty.
  // A failing step ends the build and its failure is passed on; nothing is
  // rolled back.
  void GenerateLandscape();
  // Every point of HeightMap := UndefinedHeight.
  void ResetHeights();
  // Fills the points of HeightMap that hold UndefinedHeight and sets MinHeight,
  // MaxHeight and HeightRange; may set the renderer's Scale. Defined points
  // are kept.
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
  // Texels along each side of all tile textures together: TilesPerSide() x
  // the renderer's TileSize x TextureScale. Fails like TilesPerSide.
  int TextureSide() const;

  // Handler installed as the renderer's OnGetTerrainBounds for a bounded ground.
  void GetTerrainBounds(float& l, float& t, float& r, float& b) const;

  // --- Pipeline steps, in the order GenerateLandscape runs them ---
  // Heights are singles throughout; "extended" means that the products and
  // sums between two stored values are formed at extended precision and
  // rounded to a single once, when stored. Steps that change HeightMap do so in
  // place, in the loop order their files give, so later points see the new
  // values of earlier ones.

  // Rain erosion: one drop from every point (rows j, then columns i), each
  // running down the steepest of the eight neighbours (wrapping modulo MapSize
  // on every map), lowering each point it leaves by 0.001 x ErosionRate x
  // HeightRange and, in a hollow, depositing up to 0.001 x DepositionRate x
  // HeightRange per step run; a drop ends at the sea (SeaElevation, SeaLevel).
  // Reads MinHeight and HeightRange for relative altitudes (singles), forms
  // the new heights extended. Task "Rain erosion simulation"; one yield per drop.
  void ErodeByRain();
  // Life erosion: every height := (height x Robustness + the weighted sum of
  // its eight neighbours) / (Robustness + the weights), neighbours read through
  // the edge rule, rows j then columns i. The sum stays a single, each term
  // added extended. Task "Erosion by life"; one yield per point.
  void ErodeByLife();
  // Sea erosion: a height less than BeachHeight x 128 away from SeaElevation
  // moves to (height - SeaElevation) x 0.3 + SeaElevation, extended. One yield
  // per point.
  void ErodeBySea();
  // Island (with IslandBand > 0): within the band of IslandBand x MapSize
  // points along the border, each height is lowered, where that lowers it,
  // to f + s x (h - f), s the smoothstep of the distance to the border over
  // the band and f a twentieth of HeightRange (at least 1) below SeaElevation;
  // so every border point ends below the sea. Extended. Task "Island".
  void MakeIsland();
  // River erosion (with RiverErodibility > 0 and RiverErosionSteps >= 1): the
  // stream power law (stream_power.h) over RiverErosionSteps steps of one
  // unit of time, the outlets being the points at or below SeaElevation with
  // Sea, the border of a bounded map, or else the lowest point; then a little
  // hillslope diffusion. Afterwards no point but an outlet is without a lower
  // neighbour. Works on the MapSize x MapSize torus of a cyclic map (its last
  // column and row are left for MatchCyclicEdges). Both cores where the work
  // allows, with the same result. Task "River erosion".
  void ErodeByRivers();
  // Slope limit (with TalusAngle > 0): thermal erosion (slope_limit.cpp).
  // Afterwards no slope exceeds TalusAngle but for the rounding of the
  // singles; ground that held the angle, and that no steep ground reached,
  // keeps its heights; each steep zone keeps its sum of heights but for
  // rounding. Slopes are measured as TalusHeights does. Both cores, with the
  // same result; yields once a column. Task "Slope limit".
  void LimitSlopes();
  // The drainage area of every point from the heights as they stand (routed
  // over a filled copy, with the outlets of ErodeByRivers), into
  // DrainageArea(). Task "Drainage".
  void ComputeDrainage();
  // Terraces: step := (MaxHeight - SeaElevation) / StepCount (a single); each
  // height := n x step, n the whole number nearest height / step (a single,
  // ties to even; a zero n has no sign). A zero or non-finite step leaves the
  // heights as they are.
  void MakeSteps();
  // Sea level: a height deeper than TransparencyDepth under SeaElevation
  // becomes SeaElevation - 1, one less deep becomes SeaElevation - depth /
  // TransparencyDepth (extended); heights at or above the sea are kept.
  void LevelSea();
  // Cyclic edges: the last column and row of HeightMap := the first ones.
  void MatchCyclicEdges();
  // Normals: NormalMap[i][j] := the mean of the unit normals of the four
  // triangles around point (i, j), from HeightMap through the edge rule and
  // the renderer's Scale; w = 0. Singles, each edge's rise and each length
  // extended. NormalMap must have its size. Task "Normal computation"; one
  // yield per point.
  void ComputeNormals();
  // Light map: sizes LightMap to ((MapSize + 1) x TextureScale)^2 texels and
  // sets each point's block to |normal . L| (L towards the light from
  // LightDirection; the dot product extended), a single. With Shadows, the
  // blocks of lit points whose ray towards the light (samples 2 .. 1.4 x
  // MapSize, through the edge rule) meets higher terrain become 0. With
  // LightSmoothing, TextureScale - 1 passes of the NeighbourTable kernel,
  // each texel's sum a single, divided by 8.82845424975251; the outer ring is
  // kept. Needs ComputeNormals; fails on a TextureScale below 1. Tasks
  // "Light-map computation", "Shadow casting", "Light-map smoothing".
  void ComputeLightMap();
  // Sizes LightMap as ComputeLightMap does and sets every texel to 1.
  void ResetLightMap();
  // The normal map of a finished build, and with lightMap its light map,
  // computed again from its final heights as the build computed them (bit for
  // bit; the normals also with LandCover off), for a build that did not keep
  // them. Runs the steps with their task names, progress and yields.
  void RecomputeShadingMaps(bool lightMap);
  // Textures: TilesPerSide() x TilesPerSide() bitmaps of TileSize x
  // TextureScale texels; each texel the land-cover colour (LandCoverCallback,
  // called in tile rows, tile columns, pixel rows, pixel columns order) times
  // LightColor x its light plus AmbientLight, in singles, capped at 1 and
  // packed to bytes; the edges between tiles averaged (but for those along the
  // last tile row and column); one texture material per
  // tile, named by TileMaterialName, added to the renderer's material library.
  // Needs LightMap and NormalMap; fails without a material library. Task
  // "Texture creation"; yields around every callback.
  void CreateTextures();

  // The number of points that drain through each point, itself included, as
  // the last build computed it (with River erosion or Rivers on; empty
  // otherwise). Kept after the build for the rivers, the flow map and callers
  // that want the drainage network.
  const tMapOfCount& DrainageArea() const { return drainageArea_; }

  // During GenerateLandscape, a block of bytes of zeroes made ready on the
  // second core for the normal map, the light map or the tile textures (see
  // fresh_blocks.h); otherwise, or for another size, an empty block.
  platform::LargeBlock TakeFreshBlock(std::size_t bytes);

 protected:
  void PrepareTile(platform::THeightData& tile) override;

 private:
  // The linked renderer; fails with "No TerrainRenderer defined".
  TGLTerrainRenderer& Renderer() const;
  void ReleaseTileTextures();
  // Empties the linked renderer's bounds handler if it still calls this landscape.
  void DropBoundsHandler();
  void RunStep(const char* name, void (tGLCustomRandomHDS::*step)());
  // ComputeNormals (when withNormals), then (when withLight) the light map as
  // the switches say.
  void ShadeMaps(bool withNormals, bool withLight);
  // The sizes of the blocks that the steps after the shaping will take fresh:
  // the normal and light maps where they are empty now, the tile textures.
  std::vector<std::size_t> FreshBlockSizes() const;
  // Whether a build makes the normal map: the textures read it, and an export may keep it.
  bool BuildMakesNormals() const { return LandCover || KeepShadingMaps; }

  FreshBlocks* freshBlocks_ = nullptr;  // set while GenerateLandscape runs
  tMapOfCount drainageArea_;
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

  // Diamond-square fill of the undefined points from Seed (the shared
  // generator is reseeded), Depth, Amplitude, Roughness and Cyclic; MinHeight
  // and MaxHeight are the extremes of the means. Singles, each displacement
  // extended. Then sets the renderer's Scale to (1, 1, MapSize / 128), failing
  // with "No TerrainRenderer defined" without one.
  void ComputeHeights() override;

 private:
  std::int32_t amplitude_ = 0;
  std::int32_t depth_ = 0;
  float roughness_ = 0.4f;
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
