/*
 * Plans one frame of the terrain. PlanFrame clears the plan, picks a far field layout when level
 * of detail is on, computes the detail levels and selects the pieces inside the frustum. It may
 * then leave out hidden pieces. Finally it shifts a cyclic ground so the drawn nodes start in the
 * period at the origin, and sorts the pieces into groups that share one look. Every call rebuilds
 * each field of the plan from scratch.
 */
#include "platform/gl/frame_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gl/hidden_pieces.h"
#include "platform/gl/int_math.h"

namespace platform::gl {
namespace {

void ComputeLevels(const TerrainField& field, const ViewSetup& view, const TerrainFrame& frame,
                   const DetailSettings& detail, FramePlan& plan) {
  LodInputs& in = plan.lodInputs;
  in.pixelsPerRadian = view.pixelsPerRadian;
  in.horizontalStep = frame.HorizontalStep();
  in.nodeGrid = field.NodeGrid();
  // Levels coarser than a tile need the far field.
  in.levels = plan.farField.Empty() ? field.TileLevels() : field.Levels();
  in.tileLevels = field.TileLevels();
  in.farTexelsPerStep = plan.farField.texelsPerStep;
  in.qualityDistance = detail.qualityDistance;
  in.clodPrecision = detail.clodPrecision;
  in.visibleRadius = view.visibleRadius;
  in.halfAngleX = view.halfAngleX;
  // A budget of 0 is passed when level of detail is off.
  in.triangleBudget = detail.lod ? detail.triangleBudget : 0;
  ComputeLodLevels(in, plan.levels);
  if (!detail.lod) {
    // Full detail everywhere: level 0 reaches as far as anything is seen.
    for (LodLevel& l : plan.levels) {
      l.range = std::max(l.range, view.visibleRadius);
      // Infinite morph distances mean no level ever morphs.
      l.morphStart = l.morphEnd = std::numeric_limits<double>::infinity();
    }
  }
}

// The eye's height above the ground's highest point, or depth below its
// lowest, in scene units; 0 between them.
double EyeGap(const TerrainField& field, const TerrainFrame& frame, const Vec3& eye) {
  // Heights times axis.y are scene heights; min and max cover a negative axis. With heights 0 ..
  // 100, axis.y 2 and eye.y 250, the gap is 250 - 200 = 50.
  const double a = field.LowestHeight() * frame.axis.y, b = field.HighestHeight() * frame.axis.y;
  return std::max({std::min(a, b) - eye.y, 0.0, eye.y - std::max(a, b)});
}

// The corner of the period at or before every drawn node (see the header).
void ShiftToThePeriod(const TerrainField& field, FramePlan& plan) {
  plan.shiftU = plan.shiftV = 0;
  if (!field.Cyclic()) return;
  // front() relies on PlanFrame returning before this when no piece was selected.
  long long minU = plan.pieces.front().nodeU, minV = plan.pieces.front().nodeV;
  for (const Piece& p : plan.pieces) {
    minU = std::min(minU, p.nodeU);
    minV = std::min(minV, p.nodeV);
  }
  // FloorDiv rounds down, so minU -5 with SpanU 64 gives a shift of -64, and every node then lies
  // at or after the shift.
  plan.shiftU = FloorDiv(minU, field.SpanU()) * field.SpanU();
  plan.shiftV = FloorDiv(minV, field.SpanV()) * field.SpanV();
}

void GroupByLook(const TerrainField& field, FramePlan& plan) {
  const int tilesU = field.TilesU();
  const std::size_t tiles = static_cast<std::size_t>(tilesU) * field.TilesV();
  // Group index: the tile's, or one past the tiles for the far field.
  auto groupOf = [tilesU, tiles](const Piece& p) {
    return p.farField ? tiles : static_cast<std::size_t>(p.tileJ) * tilesU + p.tileI;
  };
  std::vector<double>& nearest = plan.tileNearest;
  // One slot per tile plus one for the far field, each holding the distance of the nearest piece
  // in that group.
  nearest.assign(tiles + 1, std::numeric_limits<double>::infinity());
  for (const Piece& p : plan.pieces) {
    double& d = nearest[groupOf(p)];
    d = std::min(d, p.distance);
  }
  // Groups are ordered by their nearest piece; ties fall back to the group index so a group's
  // pieces stay together, and within a group the nearer pieces come first.
  std::sort(plan.pieces.begin(), plan.pieces.end(), [&](const Piece& a, const Piece& b) {
    const std::size_t ga = groupOf(a), gb = groupOf(b);
    const double na = nearest[ga], nb = nearest[gb];
    if (na != nb) return na < nb;
    if (ga != gb) return ga < gb;
    return a.distance < b.distance;
  });
  // tiles + 1 is no group's index, so the first piece opens a group.
  std::size_t current = tiles + 1;
  for (int i = 0; i < static_cast<int>(plan.pieces.size()); ++i) {
    const Piece& p = plan.pieces[static_cast<std::size_t>(i)];
    const std::size_t group = groupOf(p);
    if (group != current) {
      current = group;
      // Each group starts at piece i with a count of 0, and the count is raised below for every
      // piece in it.
      plan.groups.push_back(p.farField ? PieceGroup{PieceGroup::Look::kFarField, 0, 0, i, 0}
                                       : PieceGroup{PieceGroup::Look::kTile, p.tileI, p.tileJ, i, 0});
    }
    ++plan.groups.back().count;
  }
  // Leaves tileNearest with exactly one entry per tile, at j x tilesU + i.
  nearest.pop_back();  // the far field's
}

}  // namespace

void FramePlan::Clear() {
  farField = {};
  levels.clear();
  pieces.clear();
  groups.clear();
  tileNearest.clear();
  shiftU = shiftV = 0;
  frame = TerrainFrame{};
  modelToClip = Mat4{};
  eye = Vec3{};
  eyeGap = 0;
  nodesVisited = 0;
  piecesHidden = 0;
}

void PlanFrame(const TerrainField& field, const ViewSetup& view, const TerrainFrame& frame,
               const DetailSettings& detail, FramePlan& plan) {
  // Cleared first, so an empty field returns an empty plan that carries only the frame.
  plan.Clear();
  plan.frame = frame;
  if (field.Empty()) return;
  if (detail.lod) plan.farField = FarFieldLayoutOf(field, detail.farFieldMostSide);
  ComputeLevels(field, view, frame, detail, plan);

  SelectionInput selection;
  selection.field = &field;
  selection.frame = frame;
  selection.eye = view.eye;
  selection.eyeGap = plan.eyeGap = EyeGap(field, frame, view.eye);
  const Mat4 viewToClip = view.projection * view.view;
  selection.frustum = FrustumPlanes(viewToClip);
  selection.lod = &plan.levels;
  selection.visibleRadius = view.visibleRadius;
  plan.nodesVisited = SelectPieces(selection, plan.pieces).nodesVisited;
  if (detail.lod && detail.leaveOutHidden) {
    HiddenPiecesInput hidden;
    hidden.field = &field;
    hidden.frame = frame;
    hidden.eye = view.eye;
    hidden.eyeGap = plan.eyeGap;
    // nearPlane x sqrt(1 + tan^2 halfAngleX + tan^2 halfAngleY) is the eye's distance to a corner
    // of the near plane.
    hidden.nearCornerDistance = view.nearPlane * std::hypot(1.0, std::tan(view.halfAngleX), std::tan(view.halfAngleY));
    hidden.lod = &plan.levels;
    plan.piecesHidden = LeaveOutHiddenPieces(hidden, plan.pieces);
  }
  // With nothing to draw, the shift, matrix and groups keep their cleared values.
  if (plan.pieces.empty()) return;

  ShiftToThePeriod(field, plan);
  const Vec3 shift = frame.SceneOf(static_cast<double>(plan.shiftU), static_cast<double>(plan.shiftV), 0);
  // The shift is folded into the model-to-clip matrix and taken off the eye, so that both refer to
  // the same shifted coordinates.
  plan.modelToClip = viewToClip * ScaleTranslate(frame.axis, shift);
  plan.eye = view.eye - shift;
  GroupByLook(field, plan);
}

}  // namespace platform::gl
