// Simplified meshes as 3D packages import them: seen from above every triangle
// still faces up and covers ground, none repeats another, no edge is shared by
// more than two, and the border stays where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "app/core/landscape_build.h"
#include "export/terrain_mesh.h"
#include "mesh_checks.h"

namespace {

struct SimplificationCase {
  int Depth;
  std::size_t Budget;
  bool Cyclic;
};

void PrintTo(const SimplificationCase& c, std::ostream* os) {
  *os << "depth " << c.Depth << ", " << c.Budget << " triangles, " << (c.Cyclic ? "cyclic" : "not cyclic");
}

class SimplifiedMesh : public testing::TestWithParam<SimplificationCase> {};

TEST_P(SimplifiedMesh, NeitherFoldsNorLosesItsBorder) {
  const SimplificationCase& c = GetParam();
  app::PanelSettings settings;
  settings.Depth = c.Depth;
  settings.Cyclic = c.Cyclic;
  settings.LandCover = false;
  app::StandaloneLandscape built;
  built.Build(settings, {});
  const landscape::tMapOfSingle& heights = built.Landscape.HeightMap;
  const int side = heights.Side();
  const exporting::AxisScale frame{1, 1.0 / 64, 1};
  const exporting::TerrainMesh full = exporting::GridMesh(heights, frame, c.Cyclic, false);
  exporting::TerrainMesh mesh = full;
  exporting::SimplifyMesh(mesh, c.Budget);

  EXPECT_LE(mesh.TriangleCount(), c.Budget);
  EXPECT_GT(mesh.TriangleCount(), c.Budget * 9 / 10);
  const mesh_checks::MeshFaults faults = mesh_checks::FaultsOf(mesh);
  EXPECT_EQ(faults.TurnedOver, 0u);
  EXPECT_EQ(faults.NoGround, 0u);
  EXPECT_EQ(faults.NoArea, 0u);
  EXPECT_EQ(faults.Repeated, 0u);
  EXPECT_EQ(faults.CrowdedEdges, 0u);
  // Every grid point lies under the simplified surface (none uncovered), and
  // that surface keeps close to the landscape: the cheapest collapses went
  // first.
  const mesh_checks::HeightError error = mesh_checks::HeightErrorOf(mesh, heights, frame);
  RecordProperty("largest_error", std::to_string(error.Largest));
  RecordProperty("rms_error", std::to_string(error.RootMeanSquare));
  EXPECT_TRUE(std::isfinite(error.Largest)) << "a grid point lies under no triangle";
  const auto [lowest, highest] =
      std::minmax_element(heights.Data(), heights.Data() + static_cast<std::size_t>(side) * side);
  EXPECT_LT(error.RootMeanSquare, 0.005 * (*highest - *lowest));

  std::set<std::tuple<float, float, float>> vertices;
  for (std::size_t v = 0; v < mesh.VertexCount(); ++v)
    vertices.emplace(mesh.Positions[3 * v], mesh.Positions[3 * v + 1], mesh.Positions[3 * v + 2]);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      if (i != 0 && j != 0 && i != side - 1 && j != side - 1) continue;
      const std::size_t v = static_cast<std::size_t>(j) * side + i;
      ASSERT_TRUE(vertices.count({full.Positions[3 * v], full.Positions[3 * v + 1], full.Positions[3 * v + 2]}))
          << "border point " << i << ", " << j;
    }
}

// Depth 6 is simplified whole; from depth 7 on the grid goes in pieces first.
INSTANTIATE_TEST_SUITE_P(Table, SimplifiedMesh,
                         testing::Values(SimplificationCase{8, 20000, true}, SimplificationCase{8, 5000, false},
                                         SimplificationCase{8, 50000, true}, SimplificationCase{6, 1500, false},
                                         SimplificationCase{7, 2000, true}, SimplificationCase{9, 100000, false}));

}  // namespace
