#include "compare/equality.h"

#include <array>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compare/casefold.h"
#include "linestore/lines.h"

namespace {

constexpr uint8_t kBlank = 0x20;

// The bytes of a text as white-space compression leaves them, one at a
// time: leading and trailing blanks and tabs go, and each inner run of them
// is one blank (or goes too, with `all`). The compressed form is written
// from this walk and two lines are compared by walking both in step, so
// that what compression does is said here alone.
class TCompressedWalk {
 public:
  TCompressedWalk(const uint8_t* s, size_t length, uint8_t all)
      : At(s), End(s + length), All(all) {}

  // The next byte, or -1 after the last.
  int Next() {
    if (At == End) return -1;
    if (!IsWhite(*At)) {
      Started = 1;
      return *At++;
    }
    while (At != End && IsWhite(*At)) At++;
    if (At == End) return -1;  // a run at the end is cut off
    if (Started == 0 || All != 0) {
      Started = 1;
      return *At++;
    }
    return kBlank;  // the word after the run comes next
  }

 private:
  const uint8_t* At;
  const uint8_t* End;
  uint8_t All;
  uint8_t Started = 0;  // a byte has been given: a run from now on is inner (or at the end)
};

// Compresses the white space of s[0..length) in place and gives the new
// length. The walk reads each byte once and never writes ahead of where it
// reads, so a long line with many runs of blanks costs no more than its length.
size_t CompressBytes(uint8_t* s, size_t length, uint8_t all) {
  TCompressedWalk walk(s, length, all);
  size_t j = 0;  // write position
  for (int c = walk.Next(); c >= 0; c = walk.Next()) s[j++] = static_cast<uint8_t>(c);
  return j;
}

// True when the compressed forms of two texts differ, found by walking
// both in step: most lines compared differ within their first bytes.
bool CompressedTextsDiffer(std::string_view x, std::string_view y, uint8_t all) {
  TCompressedWalk walkX(reinterpret_cast<const uint8_t*>(x.data()), x.size(), all);
  TCompressedWalk walkY(reinterpret_cast<const uint8_t*>(y.data()), y.size(), all);
  while (true) {
    const int c = walkX.Next();
    if (c != walkY.Next()) return true;
    if (c < 0) return false;
  }
}

// True when compression leaves the text as it is: no tab, no blank at
// either end, no two blanks together (with `all`, no blank at all). Most
// lines are so: they are looked at 16 bytes at a time where the processor
// can.
bool CompressionKeeps(std::string_view text, uint8_t all) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const size_t length = text.size();
  if (length == 0) return true;
  if (IsWhite(s[0]) || IsWhite(s[length - 1])) return false;
  size_t k = 1;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(static_cast<char>(kBlank));
  const __m128i tab = _mm_set1_epi8(static_cast<char>(kTab));
  uint32_t before = 0;  // 1 when the byte before the block is a blank
  for (k = 0; k + 16 <= length; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
    const auto blanks = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)) != 0) return false;
    // Bit i of `pairs`: bytes i - 1 and i are both blanks.
    const uint32_t pairs = blanks & ((blanks << 1) | before);
    if ((all != 0 ? blanks : pairs) != 0) return false;
    before = blanks >> 15;
  }
  if (k == 0) k = 1;
#endif
  for (; k < length; k++) {
    if (s[k] == kTab || (s[k] == kBlank && (all != 0 || s[k - 1] == kBlank))) return false;
  }
  return true;
}

void MaskBytes(uint8_t* s, size_t length) {
  for (size_t k = 0; k < length; k++) {
    if (Masked(s[k])) s[k] = kMaskByte;
  }
}

void FoldBytes(uint8_t* s, size_t length, const TByteTable& fold) {
  for (size_t k = 0; k < length; k++) s[k] = fold[s[k]];
}

}  // namespace

std::string_view EqualityForm(std::string_view text, const TCompareOptions& options,
                              TFormBuffer& buffer, TSide side) {
  if (FormIsText(options)) return text;
  // Compression alone, on a line it leaves as it is: the form is the text.
  if (!options.Mask && !options.IgnoreCase && CompressionKeeps(text, options.IgnoreAllWhite)) {
    return text;
  }
  uint8_t* bytes = buffer.Small.data();
  if (text.size() > buffer.Small.size()) {
    buffer.Large.assign(text);
    bytes = reinterpret_cast<uint8_t*>(buffer.Large.data());
  } else if (!text.empty()) {
    std::memcpy(bytes, text.data(), text.size());
  }
  size_t length = text.size();
  // Compression, then masking (masking never makes or removes a blank, so
  // the order gives the same form either way), then case folding (last, so
  // that a fold table can neither make nor hide a blank or a masked byte).
  if (options.CompressWhite) length = CompressBytes(bytes, length, options.IgnoreAllWhite);
  if (options.Mask) MaskBytes(bytes, length);
  if (FoldsUtf8(options, side)) {
    length = FoldUtf8(bytes, length, buffer.Grown);
    if (length == SIZE_MAX) return buffer.Grown;
  } else if (options.IgnoreCase) {
    FoldBytes(bytes, length, *options.Fold);
  }
  return {reinterpret_cast<const char*>(bytes), length};
}

std::string_view EqualityForm(TLineText text, const TCompareOptions& options, TFormBuffer& buffer,
                              TSide side) {
  return EqualityForm(WholeLine(text), options, buffer, side);
}

bool SameBytes(TLineText x, TLineText y) {
  if (x.Length != y.Length) return false;
  if (x.Length != 0 && std::memcmp(x.Chars, y.Chars, x.Length) != 0) return false;
  return x.Length != kMaxLine || WholeLine(x) == WholeLine(y);
}

bool IsBlankLine(std::string_view text) {
  for (const char c : text) {
    if (!IsWhite(static_cast<uint8_t>(c))) return false;
  }
  return true;
}

bool IsBlankLine(TLineText text) {
  // A cut line is stored with its first 255 characters: when they are all
  // white, the rest is looked at too.
  for (uint8_t k = 0; k < text.Length; k++) {
    if (!IsWhite(text.Chars[k])) return false;
  }
  return text.Length != kMaxLine || IsBlankLine(WholeLine(text));
}

void FoldText(std::string& text, const TByteTable& fold) {
  FoldBytes(reinterpret_cast<uint8_t*>(text.data()), text.size(), fold);
}

void CompressBlanks(std::string& text, uint8_t all) {
  if (text.empty()) return;
  size_t length = CompressBytes(reinterpret_cast<uint8_t*>(text.data()), text.size(), all);
  text.resize(length);
}

bool NormalisedTextsDiffer(std::string_view x, std::string_view y, const TCompareOptions& options) {
  if (options.CompressWhite && LinesCompareInStep(options)) {
    return CompressedTextsDiffer(x, y, options.IgnoreAllWhite);
  }
  TFormBuffer bx;
  TFormBuffer by;
  return EqualityForm(x, options, bx, TSide::First) != EqualityForm(y, options, by, TSide::Second);
}

bool SidedLinesDiffer(TLineText x, TSide sideX, TLineText y, TSide sideY,
                      const TCompareOptions& options) {
  if (sideX == TSide::First && sideY == TSide::Second) return LinesDiffer(x, y, options);
  TFormBuffer bx;
  TFormBuffer by;
  return EqualityForm(x, options, bx, sideX) != EqualityForm(y, options, by, sideY);
}

bool LinesDiffer(TLineText x, TLineText y, const TCompareOptions& options) {
  if (options.CompressWhite && LinesCompareInStep(options)) {
    // The first bytes of the forms, from the stored texts, settle most pairs
    // that differ (a stored text of blanks alone tells nothing).
    const int firstX = TCompressedWalk(x.Chars, x.Length, options.IgnoreAllWhite).Next();
    const int firstY = TCompressedWalk(y.Chars, y.Length, options.IgnoreAllWhite).Next();
    if (firstX >= 0 && firstY >= 0 && firstX != firstY) return true;
  }
  if (FormIsText(options)) {
    // Plain byte equality: the stored lengths decide most pairs at once.
    // Stored texts of 255 characters may be cut lines, which are equal only
    // when their whole texts are.
    if (x.Length != y.Length) return true;
    if (x.Length != kMaxLine) return x.Length != 0 && std::memcmp(x.Chars, y.Chars, x.Length) != 0;
  }
  return WholeTextsDiffer(WholeLine(x), WholeLine(y), options);
}
