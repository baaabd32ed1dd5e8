/*
 * Keeps panel snapshots for undo and redo, and words the difference between two snapshots.
 * PanelPositions stores one int per row of kPanelControls, found from the row's address by
 * IndexOf. DescribeChange compares two snapshots control by control through PositionText.
 * ControlHistory keeps a deque of steps with a current index: Record drops the redo tail and
 * appends, Undo and Redo move the index, and the descriptions compare a step with its neighbour.
 */
#include "app/core/control_history.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "app/core/panel_layout.h"

namespace app {

namespace {

// The control's index in the control table.
std::size_t IndexOf(const PanelControl& control) {
  // The control must be a reference into kPanelControls itself: its address minus the table's
  // start is its row.
  const std::size_t index = static_cast<std::size_t>(&control - kPanelControls);
  if (index >= std::size(kPanelControls)) throw std::logic_error("not a row of the control table");
  return index;
}

// Descriptions name at most this many controls; more are counted.
constexpr std::size_t kNamedChanges = 3;

}  // namespace

PanelPositions PanelPositions::Defaults() {
  PanelPositions p;
  for (std::size_t i = 0; i < std::size(kPanelControls); ++i) p.Positions[i] = kPanelControls[i].Default;
  return p;
}

int PanelPositions::Position(const PanelControl& control) const { return Positions[IndexOf(control)]; }

void PanelPositions::SetPosition(const PanelControl& control, int position) { Positions[IndexOf(control)] = position; }

std::string PositionText(const PanelControl& control, int position) {
  switch (control.Kind) {
    case ControlKind::CheckBox:
      return position != 0 ? "on" : "off";
    case ControlKind::RadioGroup: {
      const std::span<const std::string_view> items = PlacementOf(control.Name).Items;
      // A radio position outside the item list, such as -1, reads as none.
      if (position >= 0 && static_cast<std::size_t>(position) < items.size())
        return std::string(items[static_cast<std::size_t>(position)]);
      return "none";
    }
    case ControlKind::SpinBox:
    case ControlKind::TrackBar:
      break;
  }
  return std::to_string(position);
}

std::string DescribeChange(const PanelPositions& from, const PanelPositions& to, std::string_view action) {
  std::vector<std::string> changes;
  for (const PanelControl& control : kPanelControls) {
    const int before = from.Position(control), after = to.Position(control);
    if (before != after)
      changes.push_back(DisplayName(control) + " " + PositionText(control, before) + " \u2192 " +
                        PositionText(control, after));
  }
  if (from.DefaultTexture != to.DefaultTexture)
    changes.push_back("Default texture " + from.DefaultTexture + " \u2192 " + to.DefaultTexture);
  // Only the action's name is left when no control or texture changed; empty if the action is
  // empty too.
  if (changes.empty()) return std::string(action);
  // Four or more changes are counted instead of named: five changes under Reset read "Reset (5
  // controls)", and with no action just "5 controls".
  if (changes.size() > kNamedChanges) {
    const std::string count = std::to_string(changes.size()) + " controls";
    return action.empty() ? count : std::string(action) + " (" + count + ")";
  }
  // A single change stands without the action, several follow it: "Seed 4 → 17" alone, or "Reset:
  // Seed 4 → 17, Sea level 3 → 5".
  std::string text = action.empty() || changes.size() == 1 ? std::string() : std::string(action) + ": ";
  for (std::size_t i = 0; i < changes.size(); ++i) text += (i ? ", " : "") + changes[i];
  return text;
}

ControlHistory::ControlHistory(PanelPositions start) { Restart(std::move(start)); }

void ControlHistory::Restart(PanelPositions start) {
  steps_.clear();
  steps_.push_back({std::move(start), {}});
  current_ = 0;
}

bool ControlHistory::Record(PanelPositions now, std::string_view action) {
  // An unchanged panel adds no step, so repeated events for one value record nothing.
  if (now == Current()) return false;
  // Everything after the current step, the redo tail, is dropped before the new step is appended.
  steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(current_) + 1, steps_.end());
  steps_.push_back({std::move(now), std::string(action)});
  // The deque holds at most kSteps + 1 snapshots, the oldest plus kSteps changes: the 1001st
  // record after a restart pops the start, leaving 1001 entries with current_ at 1000.
  if (steps_.size() > kSteps + 1) steps_.pop_front();
  current_ = steps_.size() - 1;
  return true;
}

const PanelPositions& ControlHistory::Undo() {
  if (!CanUndo()) throw std::logic_error("nothing to undo");
  // current_ moves first, and the step it then points at is returned.
  return steps_[--current_].Panel;
}

const PanelPositions& ControlHistory::Redo() {
  if (!CanRedo()) throw std::logic_error("nothing to redo");
  return steps_[++current_].Panel;
}

std::string ControlHistory::UndoDescription() const {
  if (!CanUndo()) return {};
  // The current step's own action is used, since it names what made it from the step before.
  const Step& step = steps_[current_];
  return DescribeChange(steps_[current_ - 1].Panel, step.Panel, step.Action);
}

std::string ControlHistory::RedoDescription() const {
  if (!CanRedo()) return {};
  const Step& next = steps_[current_ + 1];
  return DescribeChange(Current(), next.Panel, next.Action);
}

}  // namespace app
