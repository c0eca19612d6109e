/*
 * Makes display strings and prints nothing: a constant banner, a text padded to a fixed width, and
 * a name shortened in its middle.
 */
#include "driver/banner.h"

#include <cstdint>

#include "console/utf8.h"
#include "driver/version.h"

namespace {

constexpr size_t kLineWidth = 79;

}  // namespace

std::string_view BannerText() {
  return "Linetwin " LTW_VERSION "  line-by-line text file compare, free to use and share";
}

std::string CentredLine(std::string_view text) {
  if (text.size() >= kLineWidth) return std::string(text);
  size_t left = (kLineWidth - text.size()) / 2;
  std::string line(left, ' ');
  line.append(text);
  // Takes the odd blank: a 10-byte text gets 34 blanks before it and 35 after.
  line.append(kLineWidth - line.size(), ' ');
  return line;
}

std::string ShortenedName(std::string_view name) {
  constexpr size_t kShown = 255;
  constexpr size_t kKept = (kShown - 3) / 2;
  // A character is a UTF-8 sequence, or a byte that starts none (shown as
  // its glyph): counted so, no character is cut in two.
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  auto next = [&](size_t at) {
    char32_t c = 0;
    const int length = Utf8Decode(bytes + at, name.size() - at, c);
    // At least one byte is always stepped over, so both loops end even on malformed UTF-8.
    return at + (length > 0 ? static_cast<size_t>(length) : 1);
  };
  size_t count = 0;
  for (size_t at = 0; at < name.size(); at = next(at)) ++count;
  if (count <= kShown) return std::string(name);
  // With 300 characters, head is the offset of character 126 and tail that of 174: 126 + 3 + 126 =
  // 255 are shown.
  size_t head = 0, tail = 0;
  for (size_t at = 0, n = 0; at < name.size(); at = next(at), ++n) {
    if (n == kKept) head = at;
    if (n == count - kKept) tail = at;
  }
  std::string shown(name.substr(0, head));
  shown.append("...");
  shown.append(name.substr(tail));
  return shown;
}
