#pragma once
// A piece of the user's text (a file's entry, an option's value, a path) as a
// message shows it: in double quotes, control characters, quotes and
// backslashes escaped as JSON writes them, and cut short after a few dozen
// bytes, so that a line of a message stays one short line whatever the text
// holds.
#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// How many bytes of the text a message quotes at most.
inline constexpr std::size_t kQuotedTextLength = 40;

// text in double quotes, escaped; longer text is cut after kQuotedTextLength
// bytes (at the start of a UTF-8 character) and ends in "…".
std::string QuotedText(std::string_view text);

// How many bytes of a path a message shows at most: far more than a path
// anyone types, far less than the system's limit.
inline constexpr std::size_t kShownPathLength = 200;

// A path as a message names it: whole up to kShownPathLength bytes, then cut
// with "…"; control characters escaped, without quotes.
std::string ShownPath(std::string_view path);

// text cut as QuotedText cuts it, without quotes or escapes: for text known to
// be plain, such as the digits of a number.
std::string ShortenedText(std::string_view text);

}  // namespace app
