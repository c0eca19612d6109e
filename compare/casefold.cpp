#include "compare/casefold.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "compare/unicode_fold_data.h"

namespace {

// A decoded character and its length in bytes; Length 0 for a byte that
// starts no valid sequence (overlong forms and surrogates included).
struct TDecoded {
  char32_t Char = 0;
  uint8_t Length = 0;
};

bool Continues(uint8_t b) { return (b & 0xC0) == 0x80; }

TDecoded Decode(const uint8_t* s, size_t left) {
  const uint8_t b = s[0];
  if (b >= 0xC2 && b <= 0xDF && left >= 2 && Continues(s[1])) {
    return {static_cast<char32_t>(((b & 0x1F) << 6) | (s[1] & 0x3F)), 2};
  }
  if (b >= 0xE0 && b <= 0xEF && left >= 3 && Continues(s[1]) && Continues(s[2])) {
    const auto c = static_cast<char32_t>(((b & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return {};
    return {c, 3};
  }
  if (b >= 0xF0 && b <= 0xF4 && left >= 4 && Continues(s[1]) && Continues(s[2]) &&
      Continues(s[3])) {
    const auto c = static_cast<char32_t>(((b & 0x07) << 18) | ((s[1] & 0x3F) << 12) |
                                         ((s[2] & 0x3F) << 6) | (s[3] & 0x3F));
    if (c < 0x10000 || c > 0x10FFFF) return {};
    return {c, 4};
  }
  return {};
}

size_t EncodedLength(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

void Encode(char32_t c, uint8_t* out) {
  switch (EncodedLength(c)) {
    case 1:
      out[0] = static_cast<uint8_t>(c);
      break;
    case 2:
      out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
      out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      break;
    case 3:
      out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
      out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      break;
    default:
      out[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
      out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
      out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
      break;
  }
}

uint8_t FoldAscii(uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b | 0x20) : b; }

// The foldings of the Basic Multilingual Plane, looked up at once: for
// each block of 256 code points either none (0) or the number of its row
// in Rows, which gives each code point's folding. Made from the table the
// first time it is asked.
struct TPlaneFolds {
  std::array<uint8_t, 256> Block{};
  std::vector<std::array<char16_t, 256>> Rows;

  TPlaneFolds() {
    Rows.emplace_back();  // row 0: never used, so that 0 means none
    for (const TCaseFold& fold : kCaseFolds) {
      if (fold.From > 0xFFFF) break;
      uint8_t& row = Block[fold.From >> 8];
      if (row == 0) {
        row = static_cast<uint8_t>(Rows.size());
        Rows.emplace_back();
        for (size_t k = 0; k < 256; ++k) {
          Rows.back()[k] = static_cast<char16_t>((fold.From & ~char32_t{0xFF}) | k);
        }
      }
      Rows[row][fold.From & 0xFF] = static_cast<char16_t>(fold.To);
    }
  }
};

const TPlaneFolds& PlaneFolds() {
  static const TPlaneFolds folds;
  return folds;
}

}  // namespace

char32_t SimpleCaseFold(char32_t c) {
  if (c < 0x80) return FoldAscii(static_cast<uint8_t>(c));
  if (c <= 0xFFFF) {
    const TPlaneFolds& folds = PlaneFolds();
    const uint8_t row = folds.Block[c >> 8];
    return row == 0 ? c : folds.Rows[row][c & 0xFF];
  }
  const auto* end = std::end(kCaseFolds);
  const auto* at = std::lower_bound(std::begin(kCaseFolds), end, c,
                                    [](const TCaseFold& f, char32_t x) { return f.From < x; });
  return at != end && at->From == c ? at->To : c;
}

size_t FoldUtf8(uint8_t* s, size_t length, std::string& grown) {
  size_t j = 0;  // write position; never past the read position while folding in place
  size_t i = 0;
  while (i < length) {
    if (s[i] < 0x80) {
      s[j++] = FoldAscii(s[i++]);
      continue;
    }
    const TDecoded d = Decode(s + i, length - i);
    if (d.Length == 0) {
      s[j++] = s[i++];
      continue;
    }
    const char32_t folded = SimpleCaseFold(d.Char);
    const size_t size = EncodedLength(folded);
    if (j + size > i + d.Length) {
      // Longer than what it replaces: the rest goes out of place.
      grown.assign(reinterpret_cast<const char*>(s), j);
      for (; i < length;) {
        const TDecoded r = s[i] < 0x80 ? TDecoded{s[i], 1} : Decode(s + i, length - i);
        uint8_t bytes[4];
        if (r.Length == 0) {
          bytes[0] = s[i];
          grown.append(reinterpret_cast<const char*>(bytes), 1);
          i++;
          continue;
        }
        const char32_t f = SimpleCaseFold(r.Char);
        Encode(f, bytes);
        grown.append(reinterpret_cast<const char*>(bytes), EncodedLength(f));
        i += r.Length;
      }
      return SIZE_MAX;
    }
    Encode(folded, s + j);
    j += size;
    i += d.Length;
  }
  return j;
}
