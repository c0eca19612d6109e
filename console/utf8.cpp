/*
 * Turns characters and grid cells into UTF-8 bytes, and reads such bytes back one sequence at a
 * time. Cells and single characters both go through Utf8Encode, which puts U+FFFD in place of a
 * value that is no character. Decoding takes the expected length from the lead byte, then checks
 * the continuation bytes and the finished value before it hands anything out. No state is kept
 * between calls.
 */
#include "console/utf8.h"

std::string Utf8Encode(char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

std::string Utf8Of(char32_t c) {
  // No character there: nothing, where Utf8Encode would give U+FFFD.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
  return Utf8Encode(c);
}

std::string CellUtf8(const TCell& cell) {
  if (cell.Char == kWideTail) return {};
  std::string text = Utf8Encode(cell.Char);
  for (const char32_t mark : cell.Marks) {
    if (mark != 0) text += Utf8Encode(mark);
  }
  return text;
}

int Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

int Utf8Decode(const uint8_t* bytes, size_t length, char32_t& c) {
  if (length == 0) return 0;
  const uint8_t lead = bytes[0];
  const int count = Utf8SequenceLength(lead);
  if (count == 0 || length < static_cast<size_t>(count)) return 0;
  if (count == 1) {
    c = lead;
    return 1;
  }
  // The smallest value of a sequence of each length: below it, an overlong form.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // Keeps the lead's payload bits: the mask is 1Fh, 0Fh or 07h for 2, 3 or 4 bytes. E2h 82h ACh
  // builds up 2h, 82h, then 20ACh.
  char32_t value = lead & (0x7F >> count);
  for (int k = 1; k < count; ++k) {
    if ((bytes[k] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (bytes[k] & 0x3F);
  }
  // The lead alone can't rule these out: E0h 80h 80h is well formed but gives 0, below 800h.
  if (value < kLeast[count] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  c = value;
  return count;
}
