#pragma once
// The parameter panel's controls in one table: each control's object name, page,
// kind, range, default position, tick spacing, page step, the key that names it
// outside the window (settings files, command line) and, for the controls that
// feed a landscape's parameters, the setting it fills. The window builds its
// panel from the table, the panel settings take their defaults from it,
// orvanta-gen makes its options and help from it, settings files name their
// entries after it, and the GUI test checks the built panel against it.
// Captions, hints, groups and where each control stands are in the layout
// table beside this one (panel_layout.h).
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace app {

// The land-cover schemes of the "Land-cover quality" radio group, by item index.
enum class LandCoverQuality { Basic = 0, Flashy = 1, Slopes = 2, Realistic = 3 };
// The radio group's items in index order, as the panel shows them; orvanta-gen
// and settings files name them by ItemKey.
inline constexpr std::array<std::string_view, 4> kLandCoverQualityNames = {"Basic", "Flashy", "Slopes", "Realistic"};

// A radio item's name outside the window: its caption in lower case ("realistic").
inline std::string ItemKey(std::string_view caption) {
  std::string key(caption);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

// The panel's pages, in tab order.
enum class PanelPage { Topography, Erosion, Lighting, Texture, View, Credits };
inline constexpr std::array<std::string_view, 6> kPanelPageTitles = {"Topography", "Erosion", "Lighting",
                                                                     "Texture",    "View",    "Credits"};

enum class ControlKind {
  SpinBox,     // an integer entry box; a range of 0..0 accepts any 32-bit integer
  TrackBar,    // a slider with ticks below
  CheckBox,    // range 0..1, 1 when checked
  RadioGroup,  // range 0 .. items - 1, the checked item
};

// The positions of the controls that feed a landscape's parameters, as the
// parameter copy reads them; each starts at its control's default position.
struct PanelSettings {
  // Topography
  int Depth = DefaultOf(&PanelSettings::Depth);
  std::int32_t Seed = DefaultOf(&PanelSettings::Seed);
  int Roughness = DefaultOf(&PanelSettings::Roughness);
  int Amplitude = DefaultOf(&PanelSettings::Amplitude);
  bool Sea = DefaultOf(&PanelSettings::Sea);
  int SeaLevel = DefaultOf(&PanelSettings::SeaLevel);
  int Transparency = DefaultOf(&PanelSettings::Transparency);
  bool Cyclic = DefaultOf(&PanelSettings::Cyclic);
  int Island = DefaultOf(&PanelSettings::Island);
  // Erosion
  bool SeaErosion = DefaultOf(&PanelSettings::SeaErosion);
  int BeachHeight = DefaultOf(&PanelSettings::BeachHeight);
  bool RainErosion = DefaultOf(&PanelSettings::RainErosion);
  int ErosionRate = DefaultOf(&PanelSettings::ErosionRate);
  int DepositionRate = DefaultOf(&PanelSettings::DepositionRate);
  bool LifeErosion = DefaultOf(&PanelSettings::LifeErosion);
  int Robustness = DefaultOf(&PanelSettings::Robustness);
  bool Stepped = DefaultOf(&PanelSettings::Stepped);
  int StepCount = DefaultOf(&PanelSettings::StepCount);
  int RiverErosion = DefaultOf(&PanelSettings::RiverErosion);
  int ErosionAge = DefaultOf(&PanelSettings::ErosionAge);
  int SlopeLimit = DefaultOf(&PanelSettings::SlopeLimit);
  // Lighting
  bool Lighting = DefaultOf(&PanelSettings::Lighting);
  bool Shadows = DefaultOf(&PanelSettings::Shadows);
  int SunHeight = DefaultOf(&PanelSettings::SunHeight);
  int Ambient = DefaultOf(&PanelSettings::Ambient);
  // Texture
  bool LandCover = DefaultOf(&PanelSettings::LandCover);
  int TextureScale = DefaultOf(&PanelSettings::TextureScale);
  int Snow = DefaultOf(&PanelSettings::Snow);
  int Steep = DefaultOf(&PanelSettings::Steep);
  int Quality = DefaultOf(&PanelSettings::Quality);  // a LandCoverQuality
  bool Rivers = DefaultOf(&PanelSettings::Rivers);
  int RiverSize = DefaultOf(&PanelSettings::RiverSize);

  // The default position of the control that fills setting.
  static constexpr int DefaultOf(int PanelSettings::*setting);
  static constexpr bool DefaultOf(bool PanelSettings::*setting);
};

// Qt's page step for a slider, which the panel's trackbars keep unless their
// row says otherwise.
inline constexpr int kTrackBarPageStep = 10;

// One control of the panel.
struct PanelControl {
  std::string_view Name;  // the widget's object name
  PanelPage Page = PanelPage::Topography;
  ControlKind Kind = ControlKind::TrackBar;
  int Minimum = 0, Maximum = 0;
  int Default = 0;  // position, value, 1 checked / 0 not, or item index
  int TickSpacing = 1;  // trackbars: a tick every so many positions
  int PageStep = kTrackBarPageStep;  // trackbars: positions moved by Page Up / Page Down
  // The setting the control fills, at most one of the two.
  int PanelSettings::*Number = nullptr;
  bool PanelSettings::*Flag = nullptr;
  // The control's name outside the window, which every control has: its
  // entry in settings files and, for a control that fills a setting,
  // orvanta-gen's option (without the leading "--"), whose help line Help is.
  std::string_view Key{};
  std::string_view Help{};

  constexpr bool AcceptsAnyInteger() const { return Kind == ControlKind::SpinBox && Minimum == 0 && Maximum == 0; }
  // The range a value must lie in: the 32-bit integers where any is accepted.
  constexpr long long Lowest() const {
    return AcceptsAnyInteger() ? std::numeric_limits<std::int32_t>::min() : Minimum;
  }
  constexpr long long Highest() const {
    return AcceptsAnyInteger() ? std::numeric_limits<std::int32_t>::max() : Maximum;
  }

  // Row modifiers, for a table that reads like the panel.
  constexpr PanelControl Ticks(int spacing) const {
    PanelControl c = *this;
    c.TickSpacing = spacing;
    return c;
  }
  constexpr PanelControl Paging(int step) const {
    PanelControl c = *this;
    c.PageStep = step;
    return c;
  }
  // The control fills setting (an int or a bool of PanelSettings) and
  // orvanta-gen offers it as --key.
  template <class Setting>
  constexpr PanelControl Feeds(Setting PanelSettings::*setting, std::string_view key, std::string_view help) const {
    PanelControl c = *this;
    if constexpr (std::is_same_v<Setting, bool>) {
      c.Flag = setting;
    } else {
      c.Number = setting;
    }
    c.Key = key;
    c.Help = help;
    return c;
  }
  // The control feeds no landscape; settings files keep its position as key.
  constexpr PanelControl Kept(std::string_view key) const {
    PanelControl c = *this;
    c.Key = key;
    return c;
  }
};

constexpr PanelControl SpinBox(std::string_view name, PanelPage page, int minimum, int maximum, int value) {
  return {.Name = name, .Page = page, .Kind = ControlKind::SpinBox, .Minimum = minimum, .Maximum = maximum,
          .Default = value};
}
constexpr PanelControl TrackBar(std::string_view name, PanelPage page, int minimum, int maximum, int position) {
  return {.Name = name, .Page = page, .Kind = ControlKind::TrackBar, .Minimum = minimum, .Maximum = maximum,
          .Default = position};
}
constexpr PanelControl CheckBox(std::string_view name, PanelPage page, bool checked) {
  return {.Name = name, .Page = page, .Kind = ControlKind::CheckBox, .Minimum = 0, .Maximum = 1,
          .Default = checked ? 1 : 0};
}
constexpr PanelControl RadioGroup(std::string_view name, PanelPage page, int items, int checked) {
  return {.Name = name, .Page = page, .Kind = ControlKind::RadioGroup, .Minimum = 0, .Maximum = items - 1,
          .Default = checked};
}

// Every control of the panel, page by page in the panel's order.
inline constexpr PanelControl kPanelControls[] = {
    // Topography
    SpinBox("seDepth", PanelPage::Topography, 3, 25, 7)
        .Feeds(&PanelSettings::Depth, "depth", "resolution: a grid of 2^N cells per side"),
    SpinBox("seSeed", PanelPage::Topography, 0, 0, 4)
        .Feeds(&PanelSettings::Seed, "seed", "seed of the random generator; each seed gives another landscape"),
    TrackBar("tbRoughness", PanelPage::Topography, 0, 10, 4)
        .Feeds(&PanelSettings::Roughness, "roughness", "roughness of the fractal, in tenths"),
    TrackBar("tbAmplitude", PanelPage::Topography, 1, 200, 60)
        .Ticks(10)
        .Feeds(&PanelSettings::Amplitude, "amplitude", "height amplitude of the fractal"),
    CheckBox("ckSea", PanelPage::Topography, true)
        .Feeds(&PanelSettings::Sea, "sea", "a sea surface: every point below sea level is levelled up"),
    TrackBar("tbSeaLevel", PanelPage::Topography, 0, 10, 3)
        .Feeds(&PanelSettings::SeaLevel, "sea-level", "sea level; 5 lies halfway up the amplitude"),
    TrackBar("tbTransparency", PanelPage::Topography, 0, 10, 5)
        .Feeds(&PanelSettings::Transparency, "transparency", "how deep the sea shows the ground below it"),
    CheckBox("ckCyclic", PanelPage::Topography, true)
        .Feeds(&PanelSettings::Cyclic, "cyclic", "matching edges: the landscape repeats without seams"),
    TrackBar("tbIsland", PanelPage::Topography, 0, 10, 0)
        .Feeds(&PanelSettings::Island, "island",
               "an island: the ground falls below the sea over a border band of 5 % of the side per step; 0: off"),
    CheckBox("ckIsometric", PanelPage::Topography, true).Kept("isometric"),
    TrackBar("tbScaleX", PanelPage::Topography, 1, 20, 4).Kept("scale-x"),
    TrackBar("tbScaleY", PanelPage::Topography, 1, 20, 4).Kept("scale-y"),
    TrackBar("tbScaleZ", PanelPage::Topography, 1, 20, 4).Kept("scale-z"),
    // Erosion
    CheckBox("ckSeaErosion", PanelPage::Erosion, true)
        .Feeds(&PanelSettings::SeaErosion, "sea-erosion", "erosion of the coast by the sea"),
    TrackBar("tbBeachHeight", PanelPage::Erosion, 1, 10, 2)
        .Feeds(&PanelSettings::BeachHeight, "beach-height", "height of the beaches, in hundredths of the amplitude"),
    CheckBox("ckRainErosion", PanelPage::Erosion, true)
        .Feeds(&PanelSettings::RainErosion, "rain-erosion", "erosion by one rain drop per point"),
    TrackBar("tbErosionRate", PanelPage::Erosion, 0, 10, 2)
        .Feeds(&PanelSettings::ErosionRate, "erosion-rate", "soil a drop carries away, in tenths"),
    TrackBar("tbDepositionRate", PanelPage::Erosion, 0, 10, 2)
        .Feeds(&PanelSettings::DepositionRate, "deposition-rate", "soil a drop leaves behind, in tenths"),
    CheckBox("ckLifeErosion", PanelPage::Erosion, true)
        .Feeds(&PanelSettings::LifeErosion, "life-erosion", "erosion by life: weighted smoothing"),
    TrackBar("tbRobustness", PanelPage::Erosion, -2, 5, 0)
        .Feeds(&PanelSettings::Robustness, "robustness", "how firmly the ground resists life, a power of ten"),
    CheckBox("ckStepped", PanelPage::Erosion, false)
        .Feeds(&PanelSettings::Stepped, "stepped", "a stepped landscape of terraces"),
    SpinBox("seStepCount", PanelPage::Erosion, 3, 100, 10)
        .Feeds(&PanelSettings::StepCount, "step-count", "number of terraces"),
    TrackBar("tbRiverErosion", PanelPage::Erosion, 0, 10, 0)
        .Feeds(&PanelSettings::RiverErosion, "river-erosion", "rivers carve valleys and drainage networks; 0: off"),
    TrackBar("tbErosionAge", PanelPage::Erosion, 1, 10, 5)
        .Feeds(&PanelSettings::ErosionAge, "erosion-age", "how long the rivers have carved"),
    TrackBar("tbSlopeLimit", PanelPage::Erosion, 0, 10, 0)
        .Feeds(&PanelSettings::SlopeLimit, "slope-limit",
               "slopes settle to a talus angle of 60 degrees less 4 per step; 0: off"),
    // Lighting
    CheckBox("ckLighting", PanelPage::Lighting, true)
        .Feeds(&PanelSettings::Lighting, "lighting", "light and shade on the textures"),
    CheckBox("ckShadows", PanelPage::Lighting, true).Feeds(&PanelSettings::Shadows, "shadows", "cast shadows"),
    TrackBar("tbSunHeight", PanelPage::Lighting, 0, 10, 3)
        .Feeds(&PanelSettings::SunHeight, "sun-height", "the sun's place: 0 overhead, 10 on the horizon"),
    TrackBar("tbIntensity", PanelPage::Lighting, 0, 10, 10).Kept("intensity"),
    TrackBar("tbAmbient", PanelPage::Lighting, 0, 10, 5)
        .Feeds(&PanelSettings::Ambient, "ambient", "ambient light, in tenths"),
    // Texture
    CheckBox("ckTexture", PanelPage::Texture, true)
        .Feeds(&PanelSettings::LandCover, "land-cover",
               "a land cover for each texel by elevation and slope; off: one default texture"),
    TrackBar("tbTextureScale", PanelPage::Texture, 0, 4, 2)
        .Paging(1)
        .Feeds(&PanelSettings::TextureScale, "texture-scale", "texels per grid cell, as a power of two"),
    TrackBar("tbSnow", PanelPage::Texture, 0, 10, 9)
        .Feeds(&PanelSettings::Snow, "snow", "snow line, in tenths of half the amplitude"),
    TrackBar("tbSteep", PanelPage::Texture, 0, 90, 55)
        .Ticks(5)
        .Feeds(&PanelSettings::Steep, "steep", "slope in degrees from which the ground is steep"),
    RadioGroup("rgTextureQuality", PanelPage::Texture, static_cast<int>(kLandCoverQualityNames.size()),
               static_cast<int>(LandCoverQuality::Realistic))
        .Feeds(&PanelSettings::Quality, "quality", "land-cover scheme"),
    CheckBox("ckRivers", PanelPage::Texture, false)
        .Feeds(&PanelSettings::Rivers, "rivers", "rivers painted on the land cover, wider downstream"),
    TrackBar("tbRiverSize", PanelPage::Texture, 0, 10, 5)
        .Feeds(&PanelSettings::RiverSize, "river-size", "how small a stream still shows as a river"),
    // View
    TrackBar("tbFocalLength", PanelPage::View, 20, 100, 50).Ticks(10).Kept("focal-length"),
    TrackBar("tbDepthOfView", PanelPage::View, 1, 30, 15).Ticks(5).Kept("depth-of-view"),
    CheckBox("ckFog", PanelPage::View, true).Kept("fog"),
    TrackBar("tbFogStart", PanelPage::View, 1, 10, 5).Kept("fog-start"),
    // The overview map over the view (M): a window toggle, kept with the view.
    CheckBox("ckMap", PanelPage::View, true).Kept("map"),
    // Credits: four trackbars that feed nothing yet, kept by their captions
    TrackBar("TrackBar2", PanelPage::Credits, 20, 100, 50).Ticks(10).Kept("effect-1"),
    TrackBar("TrackBar1", PanelPage::Credits, 1, 30, 15).Ticks(5).Kept("effect-2"),
    TrackBar("TrackBar3", PanelPage::Credits, 20, 100, 50).Ticks(10).Kept("effect-3"),
    TrackBar("TrackBar4", PanelPage::Credits, 1, 30, 15).Ticks(5).Kept("effect-4"),
};

// The row of the control named name; throws std::logic_error when the table
// has none.
constexpr const PanelControl& FindPanelControl(std::string_view name) {
  for (const PanelControl& c : kPanelControls)
    if (c.Name == name) return c;
  throw std::logic_error("the panel has no control named " + std::string(name));
}

// The row of the control named name; naming a control the table lacks does
// not compile.
consteval const PanelControl& PanelControlNamed(std::string_view name) { return FindPanelControl(name); }

constexpr int PanelSettings::DefaultOf(int PanelSettings::*setting) {
  for (const PanelControl& c : kPanelControls)
    if (c.Number == setting) return c.Default;
  throw std::logic_error("no control fills this setting");
}

constexpr bool PanelSettings::DefaultOf(bool PanelSettings::*setting) {
  for (const PanelControl& c : kPanelControls)
    if (c.Flag == setting) return c.Default != 0;
  throw std::logic_error("no control fills this setting");
}

// The position a control's setting holds in settings; the control must fill one.
constexpr int SettingPosition(const PanelSettings& settings, const PanelControl& control) {
  if (control.Number) return settings.*control.Number;
  if (control.Flag) return settings.*control.Flag ? 1 : 0;
  throw std::logic_error("the control fills no setting");
}

// Stores a control's position in the setting it fills; the control must fill one.
constexpr void SetSettingPosition(PanelSettings& settings, const PanelControl& control, int position) {
  if (control.Number) {
    settings.*control.Number = position;
  } else if (control.Flag) {
    settings.*control.Flag = position != 0;
  } else {
    throw std::logic_error("the control fills no setting");
  }
}

namespace panel_table_checks {

// Forming the defaults in a constant expression makes a setting without its
// row a compile error.
consteval bool EverySettingHasARow() {
  [[maybe_unused]] const PanelSettings defaults{};
  return true;
}
static_assert(EverySettingHasARow());

// Each row in itself and against the others: a default inside its range, names
// and keys given once, a setting filled by one control only, a key for every
// control (settings files keep them all, also those added later), a help line
// only with a setting.
consteval bool RowsAgree() {
  constexpr std::size_t n = std::size(kPanelControls);
  for (std::size_t i = 0; i < n; ++i) {
    const PanelControl& a = kPanelControls[i];
    if (a.Minimum > a.Maximum || a.TickSpacing < 1 || a.PageStep < 1) return false;
    if (!a.AcceptsAnyInteger() && (a.Default < a.Minimum || a.Default > a.Maximum)) return false;
    if (a.Key.empty()) return false;
    if (!(a.Number || a.Flag) && !a.Help.empty()) return false;
    if (a.Number && a.Flag) return false;
    if (a.Flag && a.Kind != ControlKind::CheckBox) return false;
    for (std::size_t j = i + 1; j < n; ++j) {
      const PanelControl& b = kPanelControls[j];
      if (a.Name == b.Name || a.Key == b.Key) return false;
      if ((a.Number && a.Number == b.Number) || (a.Flag && a.Flag == b.Flag)) return false;
    }
  }
  return true;
}
static_assert(RowsAgree());

}  // namespace panel_table_checks

}  // namespace app
