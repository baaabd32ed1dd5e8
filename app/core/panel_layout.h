#pragma once
// How the parameter panel shows the controls of the control table: the groups
// on each page, left to right, and for each control its group, its cell in the
// group's grid, its caption with the accelerator, its hint, the check box that
// enables it and what a change of it does. The window builds its panel from
// these two tables alone, the undo history names its steps after the captions,
// and the GUI test checks the built panel against them. A new control is one
// row of the control table and one row here.
#include <array>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/core/panel_controls.h"

namespace app {

// What the window makes of a group entry.
enum class GroupKind {
  Box,       // a titled box whose controls are the placement rows naming it
  RadioBox,  // the radio group control named Name, titled Caption, is the box itself
  Own,       // a widget the window makes itself, named Name (a text, a box of its own content)
};

// How a box's rows share its height.
enum class GroupRows {
  FromTop,  // the rows stand at the top, the room left over below them
  Spread,   // the rows share the box's height
  Compact,  // no gap between rows and low trackbars: four rows fit the box
};

// One group of a page. Pages show their groups in table order from the left.
struct PanelGroup {
  PanelPage Page = PanelPage::Topography;
  std::string_view Caption;  // the box's title; placement rows name their group by it
  std::string_view Name{};   // the widget's object name, empty for none
  GroupKind Kind = GroupKind::Box;
  GroupRows Rows = GroupRows::FromTop;
  bool FillsRest = false;  // the box takes the width the page has left
  // The check box whose state shows the group, empty for a group always shown.
  std::string_view ShownBy{};
  bool ShownWhenChecked = true;

  constexpr PanelGroup Named(std::string_view name) const {
    PanelGroup g = *this;
    g.Name = name;
    return g;
  }
  constexpr PanelGroup RowsAs(GroupRows rows) const {
    PanelGroup g = *this;
    g.Rows = rows;
    return g;
  }
  constexpr PanelGroup FillingTheRest() const {
    PanelGroup g = *this;
    g.FillsRest = true;
    return g;
  }
  constexpr PanelGroup ShownWhile(std::string_view checkBox, bool checked) const {
    PanelGroup g = *this;
    g.ShownBy = checkBox;
    g.ShownWhenChecked = checked;
    return g;
  }
};

constexpr PanelGroup Box(PanelPage page, std::string_view caption) { return {.Page = page, .Caption = caption}; }
// The radio group control name as a box of its own.
constexpr PanelGroup RadioBox(PanelPage page, std::string_view caption, std::string_view name) {
  return {.Page = page, .Caption = caption, .Name = name, .Kind = GroupKind::RadioBox};
}
constexpr PanelGroup Own(PanelPage page, std::string_view caption, std::string_view name) {
  return {.Page = page, .Caption = caption, .Name = name, .Kind = GroupKind::Own};
}

// The groups of every page, page by page, each page's from the left.
inline constexpr PanelGroup kPanelGroups[] = {
    // Topography
    Box(PanelPage::Topography, "Fractal parameters").RowsAs(GroupRows::Spread),
    Box(PanelPage::Topography, "Sea parameters").RowsAs(GroupRows::Spread),
    Box(PanelPage::Topography, "Tile parameters").RowsAs(GroupRows::Spread),
    // Erosion
    // Sea erosion and Steps stand their captions above their controls, as
    // Life erosion does, which leaves the page room for the rivers and slopes.
    Box(PanelPage::Erosion, "Sea erosion").RowsAs(GroupRows::Spread),
    Box(PanelPage::Erosion, "Rain erosion").RowsAs(GroupRows::Spread),
    Box(PanelPage::Erosion, "Life erosion").RowsAs(GroupRows::Spread),
    Box(PanelPage::Erosion, "Rivers and slopes").RowsAs(GroupRows::Spread),
    Box(PanelPage::Erosion, "Steps").FillingTheRest(),
    // Lighting
    Box(PanelPage::Lighting, "Shadows").RowsAs(GroupRows::Spread),
    Box(PanelPage::Lighting, "Light"),
    // Texture
    Box(PanelPage::Texture, "Land-cover"),
    Box(PanelPage::Texture, "Topography strata").Named("grpStrata").ShownWhile("ckTexture", true),
    RadioBox(PanelPage::Texture, "Land-cover quality", "rgTextureQuality").ShownWhile("ckTexture", true),
    // The rivers are painted on the land cover.
    Box(PanelPage::Texture, "Rivers").Named("grpRivers").ShownWhile("ckTexture", true),
    Own(PanelPage::Texture, "Default texture", "grpDefaultTexture").ShownWhile("ckTexture", false),
    // View
    Box(PanelPage::View, "Camera"),
    Box(PanelPage::View, "Fog"),
    Box(PanelPage::View, "Overview"),
    // Credits
    Own(PanelPage::Credits, "Credits", "mmCredits"),
    Box(PanelPage::Credits, "Miscellaneous").RowsAs(GroupRows::Compact),
};

// Where a control's caption stands.
enum class CaptionPlace {
  Left,     // a label in the control's cell, the control in the next column
  Above,    // a label in the control's cell, the control in the row below
  OnBox,    // the check box's own caption, left of its box
  OnBoxRight,  // the check box's own caption, right of its box
  None,     // no caption (a radio group titles its box)
};
// A check box alone in its row spans the row from the left; one that shares its
// row with other controls stands at the right of its cell, so that the boxes
// of check boxes above each other line up.

// What a change of the control does in the window.
enum class ChangeEffect {
  Landscape,  // the landscape's parameters: "Apply" has something to do
  TileScale,  // the view's scale, at once
  View,       // the camera and fog, at once
  OverviewMap,  // shows or hides the overview map, at once
  Nothing,    // nothing yet
};

// One control on the panel.
struct PanelPlacement {
  std::string_view Control;  // its row in the control table
  std::string_view Group;    // the caption of its group
  int Row = 0, Column = 0;   // the cell of its caption (of the check box itself, for OnBox)
  std::string_view Caption{};  // with '&' before the accelerator's letter
  CaptionPlace Place = CaptionPlace::Left;
  ChangeEffect Effect = ChangeEffect::Landscape;
  std::string_view Hint{};
  // The check box that enables the control and its caption, empty for none.
  std::string_view EnabledBy{};
  bool EnabledWhenChecked = true;
  // A radio group's items, in index order.
  std::span<const std::string_view> Items{};

  constexpr PanelPlacement Hinted(std::string_view hint) const {
    PanelPlacement p = *this;
    p.Hint = hint;
    return p;
  }
  constexpr PanelPlacement Does(ChangeEffect effect) const {
    PanelPlacement p = *this;
    p.Effect = effect;
    return p;
  }
  constexpr PanelPlacement EnabledWhile(std::string_view checkBox, bool checked) const {
    PanelPlacement p = *this;
    p.EnabledBy = checkBox;
    p.EnabledWhenChecked = checked;
    return p;
  }
  constexpr PanelPlacement CaptionRight() const {
    PanelPlacement p = *this;
    p.Place = CaptionPlace::OnBoxRight;
    return p;
  }
  constexpr PanelPlacement CaptionAbove() const {
    PanelPlacement p = *this;
    p.Place = CaptionPlace::Above;
    return p;
  }
};

// A control with its caption as a label left of it (Above: over it).
constexpr PanelPlacement Labelled(std::string_view control, std::string_view group, int row, int column,
                                  std::string_view caption) {
  return {.Control = control, .Group = group, .Row = row, .Column = column, .Caption = caption};
}
// A check box with its own caption, left of its box.
constexpr PanelPlacement Checked(std::string_view control, std::string_view group, int row, int column,
                                 std::string_view caption) {
  return {.Control = control, .Group = group, .Row = row, .Column = column, .Caption = caption,
          .Place = CaptionPlace::OnBox};
}
// A radio group, the box named group, with its items.
constexpr PanelPlacement Radio(std::string_view control, std::string_view group,
                               std::span<const std::string_view> items) {
  return {.Control = control, .Group = group, .Place = CaptionPlace::None, .Items = items};
}

inline constexpr std::string_view kReservedHint = "Reserved for a future effect; it changes nothing yet";

// Every control's place. Within a group, table order is the order the keyboard
// focus visits the controls.
inline constexpr PanelPlacement kPanelPlacements[] = {
    // Topography
    Labelled("seDepth", "Fractal parameters", 0, 0, "&Depth:")
        .Hinted("Resolution of the height-field (parameter of the fractal algorithm)"),
    Labelled("seSeed", "Fractal parameters", 1, 0, "&Seed:")
        .Hinted("Seed of the random generator. Each seed produces a different landscape"),
    Labelled("tbRoughness", "Fractal parameters", 0, 2, "&Roughness:"),
    Labelled("tbAmplitude", "Fractal parameters", 1, 2, "&Amplitude:"),
    // The island shapes the whole landscape, like the fractal: in the group's free row.
    Labelled("tbIsland", "Fractal parameters", 2, 2, "Isla&nd:")
        .Hinted("The ground falls below the sea towards the border, over 5 % of the side per step (0: off)"),
    Checked("ckSea", "Sea parameters", 0, 0, "Sea sur&face").Hinted("Every vertices below sea level are levelled up"),
    Labelled("tbSeaLevel", "Sea parameters", 1, 0, "Sea le&vel:"),
    Labelled("tbTransparency", "Sea parameters", 2, 0, "&Transparency:"),
    Checked("ckCyclic", "Tile parameters", 0, 0, "&Cyclic").Hinted("The landscape wrap on itself endlessly"),
    Checked("ckIsometric", "Tile parameters", 1, 0, "&Isometric").Does(ChangeEffect::TileScale),
    Labelled("tbScaleX", "Tile parameters", 0, 1, "Scale &X:").Does(ChangeEffect::TileScale),
    Labelled("tbScaleY", "Tile parameters", 1, 1, "Scale &Y:")
        .Does(ChangeEffect::TileScale)
        .EnabledWhile("ckIsometric", false),
    Labelled("tbScaleZ", "Tile parameters", 2, 1, "Scale &Z:")
        .Does(ChangeEffect::TileScale)
        .EnabledWhile("ckIsometric", false),
    // Erosion
    Checked("ckSeaErosion", "Sea erosion", 0, 0, "Enabled"),
    Labelled("tbBeachHeight", "Sea erosion", 1, 0, "&Beach height:").CaptionAbove(),
    Checked("ckRainErosion", "Rain erosion", 0, 0, "Enabled"),
    Labelled("tbErosionRate", "Rain erosion", 1, 0, "&Erosion rate:"),
    Labelled("tbDepositionRate", "Rain erosion", 2, 0, "&Deposition rate:"),
    Checked("ckLifeErosion", "Life erosion", 0, 0, "Enabled"),
    Labelled("tbRobustness", "Life erosion", 1, 0, "&Robustness:").CaptionAbove(),
    Labelled("tbRiverErosion", "Rivers and slopes", 0, 0, "R&iver erosion:")
        .Hinted("Rivers carve valleys and drainage networks (0: off)"),
    Labelled("tbErosionAge", "Rivers and slopes", 1, 0, "Erosion a&ge:").Hinted("How long the rivers have carved"),
    Labelled("tbSlopeLimit", "Rivers and slopes", 2, 0, "Slo&pe limit:")
        .Hinted("Steep slopes settle to a talus angle of 60 degrees less 4 per step (0: off)"),
    Checked("ckStepped", "Steps", 0, 0, "Enabled").CaptionRight().Hinted("Build a stepped landscape"),
    Labelled("seStepCount", "Steps", 1, 0, "Step c&ount:").CaptionAbove(),
    // Lighting
    Checked("ckLighting", "Shadows", 0, 0, "Enabled"),
    Checked("ckShadows", "Shadows", 1, 0, "Shado&ws"),
    Labelled("tbSunHeight", "Shadows", 2, 0, "Sun &height:"),
    Labelled("tbIntensity", "Light", 0, 0, "&Intensity:"),
    Labelled("tbAmbient", "Light", 1, 0, "&Ambient:"),
    // Texture
    Checked("ckTexture", "Land-cover", 0, 0, "Enabled")
        .Hinted("Compute a land-cover for each pixel according to its elevation and slope"),
    Labelled("tbTextureScale", "Land-cover", 1, 0, "S&cale:").Hinted("Resolution of the land-cover"),
    Labelled("tbSnow", "Topography strata", 0, 0, "Sno&w altitude:"),
    Labelled("tbSteep", "Topography strata", 1, 0, "St&eep slope:"),
    Radio("rgTextureQuality", "Land-cover quality", kLandCoverQualityNames),
    Checked("ckRivers", "Rivers", 0, 0, "Enabled").Hinted("Paint water where much ground drains through, wider downstream"),
    Labelled("tbRiverSize", "Rivers", 1, 0, "River si&ze:")
        .Hinted("Higher: smaller streams show as rivers too")
        .EnabledWhile("ckRivers", true),
    // View
    Labelled("tbFocalLength", "Camera", 0, 0, "&Focal length:").Does(ChangeEffect::View),
    Labelled("tbDepthOfView", "Camera", 1, 0, "Depth of &view:").Does(ChangeEffect::View),
    Checked("ckFog", "Fog", 0, 0, "Enabled").Does(ChangeEffect::View),
    Labelled("tbFogStart", "Fog", 1, 0, "&Start:").Does(ChangeEffect::View),
    Checked("ckMap", "Overview", 0, 0, "&Map")
        .Does(ChangeEffect::OverviewMap)
        .Hinted("The whole landscape in the view's top-right corner (M); a click on it moves the camera there"),
    // Credits
    Labelled("TrackBar2", "Miscellaneous", 0, 0, "Effect 1:").Does(ChangeEffect::Nothing).Hinted(kReservedHint),
    Labelled("TrackBar1", "Miscellaneous", 1, 0, "Effect 2:").Does(ChangeEffect::Nothing).Hinted(kReservedHint),
    Labelled("TrackBar3", "Miscellaneous", 2, 0, "Effect 3:").Does(ChangeEffect::Nothing).Hinted(kReservedHint),
    Labelled("TrackBar4", "Miscellaneous", 3, 0, "Effect 4:").Does(ChangeEffect::Nothing).Hinted(kReservedHint),
};

// A button of the window's own in a box, for an action rather than a setting
// (so no row of the control table): its cell in the group's grid and the
// columns it spans, its caption and hint. The window connects its handler and
// gives it its keyboard shortcut.
struct PanelButton {
  std::string_view Name;   // the widget's object name
  std::string_view Group;  // the caption of its group
  int Row = 0, Column = 0, ColumnSpan = 1;
  std::string_view Caption;  // UTF-8
  std::string_view Hint{};
};

inline constexpr PanelButton kPanelButtons[] = {
    // Under the Seed box, reaching under its caption, so that the group grows
    // no wider.
    {.Name = "btSeeds",
     .Group = "Fractal parameters",
     .Row = 2,
     .Column = 0,
     .ColumnSpan = 2,
     .Caption = "Seeds…",
     .Hint = "Pictures of the landscapes of the next twelve seeds, to pick one"},
};

// The place of the control named name.
constexpr const PanelPlacement& PlacementOf(std::string_view name) {
  for (const PanelPlacement& p : kPanelPlacements)
    if (p.Control == name) return p;
  throw std::logic_error("the panel places no control of that name");
}

// The group captioned caption.
constexpr const PanelGroup& GroupCaptioned(std::string_view caption) {
  for (const PanelGroup& g : kPanelGroups)
    if (g.Caption == caption) return g;
  throw std::logic_error("the panel has no group of that caption");
}

// A caption as words: without the accelerator's '&' and a closing colon
// ("Sea &level:" -> "Sea level").
inline std::string PlainCaption(std::string_view caption) {
  std::string plain;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&') continue;
    plain += caption[i];
  }
  if (!plain.empty() && plain.back() == ':') plain.pop_back();
  return plain;
}

// The name a user knows a control by: its caption, or its group's where that
// says more (a check box captioned "Enabled" is "Rain erosion", a radio group
// is its box's title).
inline std::string DisplayName(const PanelControl& control) {
  const PanelPlacement& p = PlacementOf(control.Name);
  if (p.Caption.empty() || PlainCaption(p.Caption) == "Enabled") return std::string(p.Group);
  return PlainCaption(p.Caption);
}

namespace panel_layout_checks {

constexpr bool IsCheckBox(std::string_view name) { return FindPanelControl(name).Kind == ControlKind::CheckBox; }

constexpr bool HasGroup(std::string_view caption, PanelPage page) {
  for (const PanelGroup& g : kPanelGroups)
    if (g.Caption == caption) return g.Page == page;
  return false;
}

// Each control placed once, in a group of its page; each placement names a
// control; a check box's caption stands on the box and only a radio group has
// none; enabling and showing follow check boxes; groups have distinct captions
// and come page by page; buttons stand in boxes, off the controls' cells.
consteval bool LayoutAgrees() {
  for (const PanelControl& c : kPanelControls) {
    int placed = 0;
    for (const PanelPlacement& p : kPanelPlacements) {
      if (p.Control != c.Name) continue;
      ++placed;
      if (!HasGroup(p.Group, c.Page)) return false;
      const bool onBox = p.Place == CaptionPlace::OnBox || p.Place == CaptionPlace::OnBoxRight;
      if (onBox != (c.Kind == ControlKind::CheckBox)) return false;
      if ((p.Place == CaptionPlace::None) != (c.Kind == ControlKind::RadioGroup)) return false;
      if (c.Kind == ControlKind::RadioGroup && static_cast<int>(p.Items.size()) != c.Maximum + 1) return false;
      if (!p.EnabledBy.empty() && !IsCheckBox(p.EnabledBy)) return false;
      if (p.Row < 0 || p.Column < 0) return false;
    }
    if (placed != 1) return false;
  }
  for (const PanelPlacement& p : kPanelPlacements) FindPanelControl(p.Control);  // each names a control
  // Each button in a box of controls, in cells no control takes.
  for (const PanelButton& b : kPanelButtons) {
    bool inABox = false;
    for (const PanelGroup& g : kPanelGroups) inABox = inABox || (g.Caption == b.Group && g.Kind == GroupKind::Box);
    if (!inABox || b.Name.empty() || b.Row < 0 || b.Column < 0 || b.ColumnSpan < 1) return false;
    for (const PanelPlacement& p : kPanelPlacements) {
      if (p.Group != b.Group) continue;
      const int lastRow = p.Place == CaptionPlace::Above ? p.Row + 1 : p.Row;
      const int lastColumn = p.Place == CaptionPlace::Left ? p.Column + 1 : p.Column;
      if (b.Row >= p.Row && b.Row <= lastRow && b.Column <= lastColumn && p.Column < b.Column + b.ColumnSpan)
        return false;
    }
  }
  constexpr std::size_t n = std::size(kPanelGroups);
  for (std::size_t i = 0; i < n; ++i) {
    const PanelGroup& a = kPanelGroups[i];
    if (!a.ShownBy.empty() && !IsCheckBox(a.ShownBy)) return false;
    if ((a.Kind != GroupKind::Box || !a.ShownBy.empty()) && a.Name.empty()) return false;
    if (i > 0 && a.Page < kPanelGroups[i - 1].Page) return false;
    for (std::size_t j = i + 1; j < n; ++j)
      if (a.Caption == kPanelGroups[j].Caption) return false;
  }
  return true;
}
static_assert(LayoutAgrees());

}  // namespace panel_layout_checks

}  // namespace app
