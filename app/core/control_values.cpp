#include "app/core/control_values.h"

#include <cstddef>
#include <limits>

#include "app/core/quoted_text.h"

namespace app {

std::string RangeText(const PanelControl& control) {
  return std::to_string(control.Lowest()) + ".." + std::to_string(control.Highest());
}

std::string ItemKeysText() {
  std::string text;
  for (std::string_view item : kLandCoverQualityNames) text += (text.empty() ? "" : ", ") + QuotedText(ItemKey(item));
  return text;
}

std::optional<long long> ParseWholeNumber(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty()) return std::nullopt;
  // Gathered as a negative number, whose range is the wider one.
  constexpr long long kLowest = std::numeric_limits<long long>::min();
  long long value = 0;
  bool saturated = false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (value < (kLowest + digit) / 10) saturated = true;
    if (!saturated) value = value * 10 - digit;
  }
  if (saturated) return negative ? kLowest : std::numeric_limits<long long>::max();
  if (negative) return value;
  return value == kLowest ? std::numeric_limits<long long>::max() : -value;
}

ControlReading ReadNumber(const PanelControl& control, long long number, std::string_view shown) {
  if (control.Kind == ControlKind::CheckBox || control.Kind == ControlKind::RadioGroup)
    return {0, WrongKindRefusal(control, shown)};
  // Digits only, but possibly thousands of them.
  if (number < control.Lowest() || number > control.Highest())
    return {0, "is " + ShortenedText(shown) + ", outside its range " + RangeText(control)};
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
  return {0, WrongKindRefusal(control, QuotedText(key))};
}

ControlReading ReadText(const PanelControl& control, std::string_view text) {
  switch (control.Kind) {
    case ControlKind::CheckBox:
      if (text == "true" || text == "false") return ReadSwitch(control, text == "true");
      return {0, WrongKindRefusal(control, QuotedText(text))};
    case ControlKind::RadioGroup:
      return ReadItemKey(control, text);
    case ControlKind::SpinBox:
    case ControlKind::TrackBar:
      break;
  }
  const std::optional<long long> number = ParseWholeNumber(text);
  if (!number) return {0, WrongKindRefusal(control, QuotedText(text))};
  return ReadNumber(control, *number, text);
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
  return "must be a whole number in " + RangeText(control) + ", not " + value;
}

}  // namespace app
