/*
 * Turns user text into one short message line. ShownLength picks how many bytes to show, cutting
 * back to the start of a UTF-8 character, and AppendEscaped writes each byte with JSON-style
 * escapes. QuotedText puts the escaped cut in quotes, ShownPath escapes everything except quotes
 * and backslashes, and ShortenedText escapes nothing; each adds "…" only when it cut.
 */
#include "app/core/quoted_text.h"

#include <cstdio>

namespace app {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; for example 0xA9 & 0xC0 gives 0x80.
bool ContinuesUtf8Character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void AppendEscaped(std::string& out, char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  const unsigned char byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7F) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
    out += escaped;
    return;
  }
  out += c;
}

// How many bytes of text a message shows: all, or longest cut back to the
// start of a UTF-8 character.
std::size_t ShownLength(std::string_view text, std::size_t longest = kQuotedTextLength) {
  std::size_t shown = text.size();
  // If text[longest] continues a character, the loop steps back to that character's first byte, so
  // the shown prefix never ends partway through a character.
  if (shown > longest) {
    shown = longest;
    while (shown > 0 && ContinuesUtf8Character(text[shown])) --shown;
  }
  return shown;
}

}  // namespace

std::string ShortenedText(std::string_view text) {
  const std::size_t shown = ShownLength(text);
  return std::string(text.substr(0, shown)) + (shown < text.size() ? "…" : "");
}

std::string ShownPath(std::string_view path) {
  const std::size_t shown = ShownLength(path, kShownPathLength);
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) {
    // A path is shown without quotes, so its quotes and backslashes stay as written.
    if (path[i] == '"' || path[i] == '\\')
      text += path[i];
    else
      AppendEscaped(text, path[i]);
  }
  return text + (shown < path.size() ? "…" : "");
}

std::string QuotedText(std::string_view text) {
  const std::size_t shown = ShownLength(text);
  std::string quoted(1, '"');
  for (std::size_t i = 0; i < shown; ++i) AppendEscaped(quoted, text[i]);
  quoted += '"';
  if (shown < text.size()) quoted += "…";
  return quoted;
}

}  // namespace app
