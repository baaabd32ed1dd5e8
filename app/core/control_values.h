#pragma once
// A control's value as it comes from outside the window (orvanta-gen's
// options, a settings file's entries, a script) checked against the control's
// row of the table, in one place and in one set of words. A refusal is a
// phrase that follows the name the caller knows the control by:
//   --depth  is 26, outside its range 3..25
//   "depth"  must be a whole number in 3..25, not "abc"
//   quality  must be one of "basic", "flashy", "slopes", "realistic", not "shiny"
#include <optional>
#include <string>
#include <string_view>

#include "app/core/panel_controls.h"

namespace app {

// The range a control's value must lie in, as messages and help show it:
// "3..25" (the 32-bit integers for a control that accepts any).
std::string RangeText(const PanelControl& control);

// The radio group's item keys as a message lists them: "basic", "flashy", ...
std::string ItemKeysText();

// A whole number written in plain decimal: an optional "-" and digits, nothing
// else (no sign "+", no blanks on either side, no hexadecimal, no exponent); a
// leading zero is an ordinary digit ("010" is ten). A number beyond the 64-bit
// integers is the nearest of them, which lies outside every range. nullopt for
// any other text.
std::optional<long long> ParseWholeNumber(std::string_view text);

// A number read from text for a setting outside the control table (such as
// orvanta-gen's --map-size), or why it is refused, in the controls' words.
struct NumberReading {
  long long Value = 0;
  std::string Refusal;  // empty when Value holds the number
  bool Accepted() const { return Refusal.empty(); }
};

// text as a plain decimal number (ParseWholeNumber) in lowest..highest: "must
// be a whole number in 16..8192, not "abc"", "is 9000, outside its range
// 16..8192".
NumberReading ReadWholeNumberInRange(std::string_view text, long long lowest, long long highest);

// A control's position read from a value, or why the value is refused.
struct ControlReading {
  int Position = 0;
  std::string Refusal;  // empty when Position holds the value
  bool Accepted() const { return Refusal.empty(); }
};

// A number for a spin box or trackbar: refused outside the control's range,
// shown as shown (the number as the user wrote it).
ControlReading ReadNumber(const PanelControl& control, long long number, std::string_view shown);
// A switch's state for a check box.
ControlReading ReadSwitch(const PanelControl& control, bool on);
// An item key ("realistic") for the radio group.
ControlReading ReadItemKey(const PanelControl& control, std::string_view key);
// Text as typed on a command line: a plain decimal number (ParseWholeNumber)
// for a spin box or trackbar, an item key for the radio group, "true" or
// "false" for a check box.
ControlReading ReadText(const PanelControl& control, std::string_view text);

// Why a value of the wrong kind is refused, with what the control takes:
// "must be a whole number in 3..25, not <shown>", "must be true or false, not
// <shown>", "must be one of "basic", ..., not <shown>". shown is the value as
// the message quotes it.
std::string WrongKindRefusal(const PanelControl& control, std::string_view shown);

}  // namespace app
