// The panel's undo history: steps recorded, undone and redone back to every
// earlier panel, its bound, and the descriptions the undo buttons show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/control_history.h"

namespace {

using app::PanelControlNamed;
using app::PanelPositions;

// Takes p by value, so the caller's panel (often history.Current()) stays as it was, and the
// returned panel differs from it in this one control only.
PanelPositions With(PanelPositions p, const app::PanelControl& control, int position) {
  p.SetPosition(control, position);
  return p;
}

// A table of user actions, each leaving the panel somewhere else.
struct Action {
  const char* what;
  const app::PanelControl& control;
  int position;
};

// The panel after each of the seven actions is kept, so panels[k] is the panel after k actions and
// panels[0] is the start. Undoing from the end must give back panels[k-1] at each step, and
// redoing must then give panels[k] in turn. seSeed is changed twice, so a control changed more
// than once must step back through each of its values.
TEST(ControlHistory, UndoAndRedoReturnToEveryEarlierPanel) {
  const Action actions[] = {
      {"typed seed", PanelControlNamed("seSeed"), 17},
      {"dragged roughness", PanelControlNamed("tbRoughness"), 9},
      {"sea off", PanelControlNamed("ckSea"), 0},
      {"quality flashy", PanelControlNamed("rgTextureQuality"), 1},
      {"typed depth", PanelControlNamed("seDepth"), 10},
      {"seed again", PanelControlNamed("seSeed"), -3},
      {"focal length", PanelControlNamed("tbFocalLength"), 80},
  };
  app::ControlHistory history;
  // The starting panel heads the list, so the seventh undo must land exactly on it.
  std::vector<PanelPositions> panels = {history.Current()};
  for (const Action& a : actions) {
    // ASSERT stops the test when a step is refused, because panels would no longer line up with
    // actions.
    ASSERT_TRUE(history.Record(With(panels.back(), a.control, a.position))) << a.what;
    panels.push_back(history.Current());
  }
  // k runs from 7 down to 1. The kth undo takes back actions[k-1] and must leave panels[k-1].
  for (std::size_t k = panels.size() - 1; k > 0; --k) {
    ASSERT_TRUE(history.CanUndo());
    EXPECT_EQ(history.Undo(), panels[k - 1]) << "undoing " << actions[k - 1].what;
  }
  EXPECT_FALSE(history.CanUndo());
  for (std::size_t k = 1; k < panels.size(); ++k) {
    ASSERT_TRUE(history.CanRedo());
    EXPECT_EQ(history.Redo(), panels[k]) << "redoing " << actions[k - 1].what;
  }
  EXPECT_FALSE(history.CanRedo());
}

// Records seed 1 and then 2, and undoes back to 1. Recording 5 there replaces the redoable 2, so
// two undos pass 1 and then the starting default, and 2 never comes back.
TEST(ControlHistory, ARecordAfterUndoDropsWhatCouldBeRedone) {
  const app::PanelControl& seed = PanelControlNamed("seSeed");
  app::ControlHistory history;
  history.Record(With(history.Current(), seed, 1));
  history.Record(With(history.Current(), seed, 2));
  history.Undo();
  ASSERT_TRUE(history.CanRedo());
  history.Record(With(history.Current(), seed, 5));
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.Undo().Position(seed), 1);
  EXPECT_EQ(history.Undo().Position(seed), seed.Default);
}

// Recording the panel as it already stands is refused, even when an action name comes with it, and
// leaves nothing to undo.
TEST(ControlHistory, APanelUnchangedIsNoStep) {
  app::ControlHistory history;
  EXPECT_FALSE(history.Record(history.Current(), "Reset"));
  EXPECT_FALSE(history.CanUndo());
}

// Records kSteps + 50 distinct seed positions. Only the last kSteps steps can be undone, so after
// undoing all of them the seed stands at recorded - kSteps = 50, the position of the 50th record.
// The 50 steps before it have been dropped.
TEST(ControlHistory, KeepsItsBoundOfSteps) {
  const app::PanelControl& seed = PanelControlNamed("seSeed");
  app::ControlHistory history;
  const int recorded = static_cast<int>(app::ControlHistory::kSteps) + 50;
  for (int k = 1; k <= recorded; ++k) history.Record(With(history.Current(), seed, k));
  std::size_t undone = 0;
  while (history.CanUndo()) {
    history.Undo();
    ++undone;
  }
  EXPECT_EQ(undone, app::ControlHistory::kSteps);
  EXPECT_EQ(history.Current().Position(seed), recorded - static_cast<int>(app::ControlHistory::kSteps));
}

TEST(ControlHistory, RestartForgetsEverything) {
  app::ControlHistory history;
  history.Record(With(history.Current(), PanelControlNamed("seSeed"), 9));
  // Built from Defaults with depth changed, so start differs from the recorded panel: Restart must
  // adopt it as the current panel without turning it into a step.
  const PanelPositions start = With(PanelPositions::Defaults(), PanelControlNamed("seDepth"), 9);
  history.Restart(start);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.Current(), start);
}

// Undoing moves the text of the step from the undo side to the redo side. Before any step, and
// after undoing the only one, the undo text is empty. The 4 in the text is the seed's position in
// a fresh history.
TEST(ControlHistory, DescribesEachStepAsItWasMade) {
  const app::PanelControl& seed = PanelControlNamed("seSeed");
  app::ControlHistory history;
  EXPECT_EQ(history.UndoDescription(), "");
  history.Record(With(history.Current(), seed, 17));
  EXPECT_EQ(history.UndoDescription(), "Seed 4 \u2192 17");
  history.Undo();
  EXPECT_EQ(history.UndoDescription(), "");
  EXPECT_EQ(history.RedoDescription(), "Seed 4 \u2192 17");
}

// name also serves as the test's name. changes pairs a control name with its new position. texture
// and action are passed to the description as they stand.
struct DescriptionCase {
  const char* name;
  std::vector<std::pair<const char*, int>> changes;
  const char* texture;  // the default texture after, nullptr: unchanged
  const char* action;
  const char* expected;
};

class ChangeDescription : public testing::TestWithParam<DescriptionCase> {};

// The cases show the rules: a single change with no action gives "Caption old → new"; several
// changes are prefixed with "action: "; a single change drops the action; four changes become
// "action (4 controls)"; no change gives the action alone. Check boxes read on/off and radio
// groups read by their item captions.
TEST_P(ChangeDescription, NamesControlsAsThePanelShowsThem) {
  const DescriptionCase& c = GetParam();
  PanelPositions from = PanelPositions::Defaults();
  from.DefaultTexture = "a.jpg";
  PanelPositions to = from;
  for (auto [name, position] : c.changes) to.SetPosition(app::FindPanelControl(name), position);
  if (c.texture) to.DefaultTexture = c.texture;
  EXPECT_EQ(app::DescribeChange(from, to, c.action), c.expected);
}

// gtest uses each case's name as a test-name suffix, so every name must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ControlHistory, ChangeDescription,
    testing::Values(
        DescriptionCase{"Trackbar", {{"tbSeaLevel", 5}}, nullptr, "", "Sea level 3 \u2192 5"},
        DescriptionCase{"CheckBoxByItsCaption", {{"ckSea", 0}}, nullptr, "", "Sea surface on \u2192 off"},
        DescriptionCase{"EnabledBoxByItsGroup", {{"ckRainErosion", 0}}, nullptr, "", "Rain erosion on \u2192 off"},
        DescriptionCase{"RadioByItsItems", {{"rgTextureQuality", 0}}, nullptr, "",
                        "Land-cover quality Realistic \u2192 Basic"},
        DescriptionCase{"SeveralWithTheAction", {{"seDepth", 9}, {"ckCyclic", 0}}, nullptr, "Open settings",
                        "Open settings: Depth 7 \u2192 9, Cyclic on \u2192 off"},
        DescriptionCase{"OneWithTheActionNamesOnlyTheControl", {{"seDepth", 9}}, nullptr, "Reset",
                        "Depth 7 \u2192 9"},
        DescriptionCase{"ManyCounted",
                        {{"seDepth", 9}, {"seSeed", 1}, {"tbAmplitude", 9}, {"tbSnow", 2}},
                        nullptr,
                        "Reset",
                        "Reset (4 controls)"},
        DescriptionCase{"DefaultTexture", {}, "b.png", "", "Default texture a.jpg \u2192 b.png"},
        DescriptionCase{"NothingButTheAction", {}, nullptr, "Reset", "Reset"}),
    [](const testing::TestParamInfo<DescriptionCase>& info) { return std::string(info.param.name); });

}  // namespace
