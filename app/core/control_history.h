#pragma once
// The history of the parameter panel's positions, for undo and redo: one step
// per thing the user did (a slider drag, a typed number, a click, "Reset",
// "Open settings…", a gallery pick), each step the whole panel as it stood
// after it. Qt-free, so that the window only reads and sets its controls.
#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <span>
#include <string_view>

#include "app/core/panel_controls.h"

namespace app {

// Every control's position, in control-table order, and the default texture's
// file name: what a step of the history restores.
struct PanelPositions {
  std::array<int, std::size(kPanelControls)> Positions{};
  std::string DefaultTexture;

  // Every control at its default; no default texture named.
  static PanelPositions Defaults();
  int Position(const PanelControl& control) const;
  void SetPosition(const PanelControl& control, int position);
  bool operator==(const PanelPositions&) const = default;
};

// What the panel shows of a control's position: "on"/"off" for a check box,
// the item's name for the radio group, the number otherwise.
std::string PositionText(const PanelControl& control, int position);

// What going from one panel to the other changes, as the user reads it:
// "Seed 4 → 17", "Sea surface on → off, Sea level 3 → 5"; past three controls
// "Reset (12 controls)". action names what made the step ("Reset", "Open
// settings"); it leads a description of several controls and stands alone
// when nothing but the default texture changed. Empty when nothing changed.
std::string DescribeChange(const PanelPositions& from, const PanelPositions& to, std::string_view action = {});

// A bounded line of panel positions with a current step in it.
class ControlHistory {
 public:
  // The oldest steps go beyond this many; undo reaches back this far.
  static constexpr std::size_t kSteps = 1000;

  explicit ControlHistory(PanelPositions start = PanelPositions::Defaults());

  // Starts the history again at start, with nothing to undo or redo.
  void Restart(PanelPositions start);
  // The panel now stands at now after one user action named action (may be
  // empty): a step after the current one, which drops whatever could be
  // redone. Returns false, recording nothing, when now equals the current
  // step.
  bool Record(PanelPositions now, std::string_view action = {});

  bool CanUndo() const { return current_ > 0; }
  bool CanRedo() const { return current_ + 1 < steps_.size(); }
  // Moves one step back (forward) and returns the panel to show; the history
  // must allow it.
  const PanelPositions& Undo();
  const PanelPositions& Redo();
  const PanelPositions& Current() const { return steps_[current_].Panel; }

  // The step Undo would take back and the one Redo would make again, each
  // described as it was made ("Seed 4 → 17" for the step that changed the seed
  // from 4 to 17); empty when nothing can be undone (redone).
  std::string UndoDescription() const;
  std::string RedoDescription() const;

 private:
  struct Step {
    PanelPositions Panel;
    std::string Action;  // what made this step from the one before it
  };
  std::deque<Step> steps_;
  std::size_t current_ = 0;
};

}  // namespace app
