/*
 * Implements the landscape's naming, callback and light setup, map sizing, grid lookups and the
 * build pipeline. GenerateLandscape runs the steps in a fixed order, each through RunStep, which
 * reports the step's name and restarts the paced yield count before calling it. While the shaping
 * steps run on one core, a FreshBlocks object readies zeroed memory on the other. ShadeMaps and
 * the later steps take that memory through TakeFreshBlock. Grid reads go through PointHeight, so
 * the edge rule chosen by SetCyclic applies to every lookup.
 */
#include "landscape/rzGLRandomHDS.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "landscape/both_cores.h"
#include "landscape/fresh_blocks.h"
#include "landscape/progress.h"
#include "landscape/random_generator.h"
#include "platform/bitmap24.h"

namespace landscape {

std::atomic<int> LandscapeCount{0};

namespace {

// Routine of the default land-cover event: DefaultLandCover of the bound landscape.
TColorVector DefaultLandCoverRoutine(void* object, tGLBaseRandomHDS* sender, int x, int y, double z,
                                     TVector4f normal) {
  // object is the landscape that SetLandCoverCallback bound; sender is passed through unchanged
  // and may be another landscape.
  return static_cast<tGLBaseRandomHDS*>(object)->DefaultLandCover(sender, x, y, z, normal);
}

}  // namespace

// ---------------------------------------------------------------------------
// tGLBaseRandomHDS

tGLBaseRandomHDS::tGLBaseRandomHDS(void* /*owner*/) {
  // The atomic pre-increment returns the new count, so the first landscape is RandomLandscape1 and
  // two threads never get the same number.
  const int count = ++LandscapeCount;
  char name[32];
  std::snprintf(name, sizeof name, "RandomLandscape%d", count);
  Name = name;
}

tGLBaseRandomHDS::~tGLBaseRandomHDS() = default;

// DefaultLandCover draws once for every texel.
constexpr tLandCoverDraws kDefaultLandCoverDraws{1, nullptr};

void tGLBaseRandomHDS::SetLandCoverCallback(tLandCoverEvent callback) {
  if (callback.Code == nullptr) {
    // The default comes with kDefaultLandCoverDraws, so texture creation knows it makes one draw
    // per texel and may paint on both cores; a caller's event is stored as given, its Draws
    // included.
    LandCoverCallback = {&DefaultLandCoverRoutine, this, &kDefaultLandCoverDraws};
  } else {
    LandCoverCallback = callback;
  }
}

void tGLBaseRandomHDS::SetLightDirection(TVector4f direction) {
  LightDirection = platform::VectorNormalizeXYZ(direction);
}

// ---------------------------------------------------------------------------
// tGLCustomRandomHDS

tGLCustomRandomHDS::tGLCustomRandomHDS(void* owner) : tGLBaseRandomHDS(owner) {
  // The plain defaults stand at the declarations; what is set here goes
  // through a writer with an effect, or depends on when the landscape is made.
  SetCyclic(true);  // and with it WrapPoint as the point constrainer
  // The generator's state at this moment; nothing is drawn.
  Seed = static_cast<std::int32_t>(RandSeed);
  SetLandCoverCallback({});  // DefaultLandCover bound to this landscape
}

tGLCustomRandomHDS::~tGLCustomRandomHDS() {
  // Maps and tile textures are released, and the renderer's bounds handler is dropped, before the
  // members go, so the renderer is not left calling this landscape.
  HeightMap.Release();
  LightMap.Release();
  NormalMap.Release();
  drainageArea_.Release();
  ReleaseTileTextures();
  DropBoundsHandler();
}

void tGLCustomRandomHDS::SetMapSize(int size) {
  MapSize = size;
  int tile;
  if (size > 32) {
    tile = 32;
  } else if (size < 2) {
    tile = 1;  // a map of one cell has no meaningful tiling; never asked for by the panel
  } else {
    // tile is the largest power of two not above size - 1: size 20 gives log2 19 = 4.25, truncated
    // to 4, tile 16; size 32 gives 16, and sizes above 32 take 32.
    const float exponent = static_cast<float>(std::log(static_cast<long double>(size - 1)) / std::log(2.0L));
    tile = static_cast<int>(std::ldexp(1.0, static_cast<int>(std::trunc(exponent))));
  }
  // size + 1 points per side: the last column and row sit at index size.
  HeightMap.Resize(size + 1);
  NormalMap.Resize(size + 1);
  // Widened before multiplying, so the product is formed in 64 bits.
  MaxPoolSize = 2 * static_cast<std::int64_t>(size) * size;
  if (terrainRenderer_) {
    terrainRenderer_->SetTileSize(tile);
    // Integer division before the conversion: size 20 with tiles of 16 gives 1.
    terrainRenderer_->TilesPerTexture = static_cast<float>(size / terrainRenderer_->TileSize());
  }
}

void tGLCustomRandomHDS::ResetHeights() { HeightMap.Fill(UndefinedHeight); }

void tGLCustomRandomHDS::WrapPoint(int& x, int& y) const {
  // Adding MapSize first maps -1 to MapSize - 1; index MapSize wraps to 0, so the last column and
  // row are never read through this rule.
  x = (x + MapSize) % MapSize;
  y = (y + MapSize) % MapSize;
}

void tGLCustomRandomHDS::ClampPoint(int& x, int& y) const {
  // Unlike WrapPoint, index MapSize stays, so the last column and row are read as stored.
  if (x < 0) x = 0; else if (x > MapSize) x = MapSize;
  if (y < 0) y = 0; else if (y > MapSize) y = MapSize;
}

float tGLCustomRandomHDS::InterpolatedHeight(float x, float y) const {
  const int ix = static_cast<int>(x);
  const float fx = x - static_cast<float>(ix);
  const int iy = static_cast<int>(y);
  const float fy = y - static_cast<float>(iy);
  long double a, b, c, result;
  // The cell is split along its diagonal from (ix, iy) to (ix + 1, iy + 1). Each branch is the
  // plane through one triangle's corners and is exact at them. With fx = 0.5 and fy = 0.25 the
  // first triangle applies. Points on the diagonal take the second branch, which agrees with the
  // first there.
  if (fx > fy) {
    a = PointHeight(ix + 1, iy);
    b = PointHeight(ix, iy);
    c = PointHeight(ix + 1, iy + 1);
    result = a + (b - a) * (1.0L - fx) + (c - a) * fy;
  } else {
    a = PointHeight(ix, iy + 1);
    b = PointHeight(ix + 1, iy + 1);
    c = PointHeight(ix, iy);
    result = a + (b - a) * fx + (c - a) * (1.0L - fy);
  }
  return static_cast<float>(result);
}

float tGLCustomRandomHDS::RelativeAltitude(int x, int y) const {
  return RelativeAltitudeOf(PointHeight(x, y), MinHeight, HeightRange);
}

TGLTerrainRenderer& tGLCustomRandomHDS::Renderer() const {
  // Every caller that needs the renderer (RendererScale, InnerExtentX, InnerExtentY) fails this
  // way without one.
  if (!terrainRenderer_) throw std::runtime_error("No TerrainRenderer defined");
  return *terrainRenderer_;
}

TGLCoordinates& tGLCustomRandomHDS::RendererScale() const { return Renderer().Scale; }

float tGLCustomRandomHDS::InnerExtentX() const {
  // Scale.x times MapSize, cut to 95%: a scale of 1 and MapSize 256 give 243.2.
  return static_cast<float>(static_cast<long double>(RendererScale().x) * MapSize * 0.95L);
}

float tGLCustomRandomHDS::InnerExtentY() const {
  return static_cast<float>(static_cast<long double>(RendererScale().y) * MapSize * 0.95L);
}

void tGLCustomRandomHDS::RunStep(const char* name, void (tGLCustomRandomHDS::*step)()) {
  if (OnPipelineStep) OnPipelineStep(name);
  // Each step goes through here, so none inherits the previous step's yield batch.
  RestartYieldPacing();
  (this->*step)();
}

std::vector<std::size_t> tGLCustomRandomHDS::FreshBlockSizes() const {
  std::vector<std::size_t> sizes;
  // Sizes are read from the maps as they stand after ComputeHeights. A map that still has storage
  // gets no block.
  if (MapSize <= 0 || TextureScale < 1) return sizes;
  if (BuildMakesNormals() && NormalMap.Empty()) sizes.push_back(tMapOfVector::BytesFor(MapSize + 1));
  // The side in texels, (MapSize + 1) x TextureScale, is formed in 64 bits: 257 x 2 = 514 for
  // MapSize 256.
  if (LightMap.Empty()) sizes.push_back(tMapOfSingle::BytesFor((static_cast<std::int64_t>(MapSize) + 1) * TextureScale));
  if (LandCover && terrainRenderer_ && terrainRenderer_->MaterialLibrary) {
    const int n = TilesPerSide();
    const int side = terrainRenderer_->TileSize() * TextureScale;
    // Tiles per side squared, each side x side texels: MapSize 256, tiles of 32 and TextureScale 2
    // give 64 blocks of 64 x 64.
    sizes.push_back(platform::PixelBlock::BytesFor(static_cast<std::size_t>(n) * n, side, side));
  }
  return sizes;
}

platform::LargeBlock tGLCustomRandomHDS::TakeFreshBlock(std::size_t bytes) {
  return freshBlocks_ ? freshBlocks_->Take(bytes) : platform::LargeBlock();
}

void tGLCustomRandomHDS::GenerateLandscape() {
  TaskName = "Landscape generation";
  TaskProgress = 0;
  // With PrimerLandscape the heights already present are kept, and ComputeHeights fills only the
  // undefined points.
  if (!PrimerLandscape) RunStep("ResetHeights", &tGLCustomRandomHDS::ResetHeights);
  RunStep("ComputeHeights", &tGLCustomRandomHDS::ComputeHeights);
  // The shaping steps use one core: the other meanwhile readies the memory of
  // the steps after them. Released on every way out.
  std::optional<FreshBlocks> fresh;
  // Locals are destroyed in reverse order, so on a throw this guard nulls freshBlocks_ before
  // fresh is destroyed, and the member never points at a dead object.
  struct Forget {
    FreshBlocks*& blocks;
    ~Forget() { blocks = nullptr; }
  } forget{freshBlocks_};
  if (SecondCoreAvailable()) {
    fresh.emplace(FreshBlockSizes());
    freshBlocks_ = &*fresh;
  }
  if (RainErosion) RunStep("ErodeByRain", &tGLCustomRandomHDS::ErodeByRain);
  if (LifeErosion) RunStep("ErodeByLife", &tGLCustomRandomHDS::ErodeByLife);
  if (SeaErosion) RunStep("ErodeBySea", &tGLCustomRandomHDS::ErodeBySea);
  // The landforms: the island first, so that the rivers drain into its coast.
  if (IslandBand > 0) RunStep("MakeIsland", &tGLCustomRandomHDS::MakeIsland);
  if (RiverErodibility > 0) RunStep("ErodeByRivers", &tGLCustomRandomHDS::ErodeByRivers);
  if (TalusAngle > 0) RunStep("LimitSlopes", &tGLCustomRandomHDS::LimitSlopes);
  // Released before the steps, so a build without drainage leaves DrainageArea() empty rather than
  // holding a previous build's areas.
  drainageArea_.Release();
  if (Rivers || RiverErodibility > 0) RunStep("ComputeDrainage", &tGLCustomRandomHDS::ComputeDrainage);
  if (Stepped) RunStep("MakeSteps", &tGLCustomRandomHDS::MakeSteps);
  if (Sea) RunStep("LevelSea", &tGLCustomRandomHDS::LevelSea);
  // Runs after every height change, LevelSea included, so the copied last column and row match the
  // final first ones.
  if (Cyclic()) RunStep("MatchCyclicEdges", &tGLCustomRandomHDS::MatchCyclicEdges);
  // Not run through RunStep itself: each step inside it goes through RunStep.
  ShadeMaps(BuildMakesNormals(), true);
  if (LandCover) RunStep("CreateTextures", &tGLCustomRandomHDS::CreateTextures);
  // The blocks are dropped before the pipeline-end notice and the map release; on a throw the
  // guard and fresh's destructor do this instead.
  freshBlocks_ = nullptr;
  fresh.reset();
  if (OnPipelineStep) OnPipelineStep(nullptr);
  if (!KeepShadingMaps) {
    NormalMap.Release();
    LightMap.Release();
  }
  TaskName = " Updating terrain renderer";
  TaskProgress = 0;
  // A yield after the task is renamed, so a hook that is due sees the new name before the tiles
  // are marked.
  YieldToUserInterface();
  // A rectangle wider than any map, so every cached tile is covered.
  MarkDirty(-2147483646, -2147483646, 2147483646, 2147483646);
}

void tGLCustomRandomHDS::ShadeMaps(bool withNormals, bool withLight) {
  if (withNormals) {
    // A second run on the same landscape finds the normal map released by the first.
    NormalMap.Resize(MapSize + 1, TakeFreshBlock(tMapOfVector::BytesFor(MapSize + 1)));
    RunStep("ComputeNormals", &tGLCustomRandomHDS::ComputeNormals);
  }
  if (!withLight) return;
  // LandCover without Lighting paints every texel at full light, since ResetLightMap sets each
  // texel to 1.
  if (Lighting && LandCover) {
    RunStep("ComputeLightMap", &tGLCustomRandomHDS::ComputeLightMap);
  } else {
    RunStep("ResetLightMap", &tGLCustomRandomHDS::ResetLightMap);
  }
}

// Makes the normals always, whereas a build makes them only with LandCover or KeepShadingMaps.
// Outside a build TakeFreshBlock returns empty blocks.
void tGLCustomRandomHDS::RecomputeShadingMaps(bool lightMap) { ShadeMaps(true, lightMap); }

}  // namespace landscape
