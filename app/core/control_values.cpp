/*
 * Turns text or values given for panel controls into positions, or into a refusal that says why
 * not. ParseWholeNumber reads an optional minus and decimal digits and clamps to the long long
 * range. ReadWholeNumberInRange and ReadNumber check the range. ReadSwitch, ReadItemKey and
 * ReadText choose by control kind, and WrongKindRefusal words what each kind accepts. Every
 * reading carries either a value with an empty refusal, or 0 with the message.
 */
#include "app/core/control_values.h"

#include <cstddef>
#include <limits>

#include "app/core/quoted_text.h"

namespace app {

namespace {

std::string RangeText(long long lowest, long long highest) {
  return std::to_string(lowest) + ".." + std::to_string(highest);
}

// The refusals of a number, shown as the user wrote it.
std::string OutsideRange(std::string_view shown, long long lowest, long long highest) {
  // Digits only, but possibly thousands of them.
  return "is " + ShortenedText(shown) + ", outside its range " + RangeText(lowest, highest);
}
std::string NotAWholeNumber(std::string_view shown, long long lowest, long long highest) {
  return "must be a whole number in " + RangeText(lowest, highest) + ", not " + std::string(shown);
}

}  // namespace

std::string RangeText(const PanelControl& control) { return RangeText(control.Lowest(), control.Highest()); }

NumberReading ReadWholeNumberInRange(std::string_view text, long long lowest, long long highest) {
  const std::optional<long long> number = ParseWholeNumber(text);
  // Text that does not parse is shown quoted; a number out of range is shown as written,
  // shortened.
  if (!number) return {0, NotAWholeNumber(QuotedText(text), lowest, highest)};
  if (*number < lowest || *number > highest) return {0, OutsideRange(text, lowest, highest)};
  return {*number, {}};
}

std::string ItemKeysText() {
  std::string text;
  // Each land-cover quality's key, quoted and comma-separated, for the radio group's refusal.
  for (std::string_view item : kLandCoverQualityNames) text += (text.empty() ? "" : ", ") + QuotedText(ItemKey(item));
  return text;
}

std::optional<long long> ParseWholeNumber(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  // Empty text or a lone minus is no number; a plus sign, spaces or any other character are
  // refused in the loop.
  if (digits.empty()) return std::nullopt;
  // Gathered as a negative number, whose range is the wider one.
  constexpr long long kLowest = std::numeric_limits<long long>::min();
  long long value = 0;
  bool saturated = false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // value * 10 - digit would fall below the minimum exactly when value is below (kLowest +
    // digit) / 10, which truncates towards zero. Once set, later digits are only checked for being
    // digits.
    if (value < (kLowest + digit) / 10) saturated = true;
    if (!saturated) value = value * 10 - digit;
  }
  // Too many digits clamp to the bound of their sign: twenty nines read as the long long maximum,
  // with a minus as its minimum.
  if (saturated) return negative ? kLowest : std::numeric_limits<long long>::max();
  if (negative) return value;
  // 9223372036854775808 gathers exactly to the minimum, whose negation does not fit, so it reads
  // as the maximum like any larger number.
  return value == kLowest ? std::numeric_limits<long long>::max() : -value;
}

ControlReading ReadNumber(const PanelControl& control, long long number, std::string_view shown) {
  // Check boxes and the radio group take no number; the refusal shows the value as it was given.
  if (control.Kind == ControlKind::CheckBox || control.Kind == ControlKind::RadioGroup)
    return {0, WrongKindRefusal(control, shown)};
  if (number < control.Lowest() || number > control.Highest())
    return {0, OutsideRange(shown, control.Lowest(), control.Highest())};
  // Checked against the control's range before it is narrowed to int.
  return {static_cast<int>(number), {}};
}

ControlReading ReadSwitch(const PanelControl& control, bool on) {
  if (control.Kind != ControlKind::CheckBox) return {0, WrongKindRefusal(control, on ? "true" : "false")};
  return {on ? 1 : 0, {}};
}

ControlReading ReadItemKey(const PanelControl& control, std::string_view key) {
  if (control.Kind == ControlKind::RadioGroup) {
    for (std::size_t i = 0; i < kLandCoverQualityNames.size(); ++i)
      if (key == ItemKey(kLandCoverQualityNames[i])) return {static_cast<int>(i), {}};
  }
  // Any other kind of control, or an unknown key, gets the refusal for the control's kind.
  return {0, WrongKindRefusal(control, QuotedText(key))};
}

ControlReading ReadText(const PanelControl& control, std::string_view text) {
  switch (control.Kind) {
    case ControlKind::CheckBox:
      // Only the exact lowercase words true and false are taken.
      if (text == "true" || text == "false") return ReadSwitch(control, text == "true");
      return {0, WrongKindRefusal(control, QuotedText(text))};
    case ControlKind::RadioGroup:
      return ReadItemKey(control, text);
    case ControlKind::SpinBox:
    case ControlKind::TrackBar:
      break;
  }
  // Spin boxes and track bars fall through to a whole-number reading within the control's range.
  const NumberReading reading = ReadWholeNumberInRange(text, control.Lowest(), control.Highest());
  return {static_cast<int>(reading.Value), reading.Refusal};
}

std::string WrongKindRefusal(const PanelControl& control, std::string_view shown) {
  const std::string value(shown);
  switch (control.Kind) {
    case ControlKind::CheckBox: return "must be true or false, not " + value;
    case ControlKind::RadioGroup: return "must be one of " + ItemKeysText() + ", not " + value;
    case ControlKind::SpinBox:
    case ControlKind::TrackBar:
      break;
  }
  return NotAWholeNumber(value, control.Lowest(), control.Highest());
}

}  // namespace app
