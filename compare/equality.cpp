#include "compare/equality.h"

#include <array>
#include <cstring>
#include <string_view>

#include "compare/codepages.h"
#include "linestore/lines.h"

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kMaskByte = 0x07;

// Compresses the blanks of s[0..length) in place and gives the new length.
// One pass from left to right: leading blanks go, each inner run of blanks
// shrinks to one, and the blanks left at the end are cut off.
size_t CompressBytes(uint8_t* s, size_t length) {
  size_t i = 0;  // read position
  size_t j = 0;  // write position
  while (i < length) {
    while (i < length && s[i] == kBlank) i++;  // skip a run of blanks
    if (i == length) break;
    if (i != j) {
      // Shift the rest of the text down over the blanks just skipped.
      std::memmove(s + j, s + i, length - i);
      length -= i - j;
      i = j;
    }
    while (i < length && s[i] != kBlank) {  // walk the word
      i++;
      j++;
    }
    if (i < length) j++;  // the word ended on a blank: keep exactly one
  }
  while (length > 0 && s[length - 1] == kBlank) length--;
  return length;
}

inline bool Masked(uint8_t c) { return c < 0x20 || c > 0x7F; }

void MaskBytes(uint8_t* s, size_t length) {
  for (size_t k = 0; k < length; k++) {
    if (Masked(s[k])) s[k] = kMaskByte;
  }
}

// The text behind a stored counted string that equality looks at: the whole
// line when the stored text was cut at 255 characters.
std::string_view ComparedText(const uint8_t* text) {
  if (text[0] == kMaxLine) return WholeLine(text);
  return TextView(text);
}

// A working copy of a line, on the stack for the usual short lines.
struct TWorkCopy {
  std::array<uint8_t, kMaxLine + 1> Small;
  std::string Large;
  uint8_t* Bytes;
  size_t Length;

  explicit TWorkCopy(std::string_view text) : Length(text.size()) {
    if (text.size() <= Small.size()) {
      Bytes = Small.data();
    } else {
      Large.assign(text);
      Bytes = reinterpret_cast<uint8_t*>(Large.data());
    }
    if (!text.empty()) std::memcpy(Bytes, text.data(), text.size());
  }
};

void FoldBytes(uint8_t* s, size_t length) {
  for (size_t k = 0; k < length; k++) s[k] = FoldTable[s[k]];
}

// Brings bytes into the form that comparisons use and gives the new length:
// compression, then masking (masking never makes or removes a blank, so the
// order gives the same form either way), then case folding (last, so that a
// fold table cannot make or hide a blank or a masked byte).
size_t NormaliseBytes(uint8_t* s, size_t length, const TCompareOptions& options) {
  if (options.CompressWhite) length = CompressBytes(s, length);
  if (options.Mask) MaskBytes(s, length);
  if (options.IgnoreCase) FoldBytes(s, length);
  return length;
}

void Normalise(TWorkCopy& copy, const TCompareOptions& options) {
  copy.Length = NormaliseBytes(copy.Bytes, copy.Length, options);
}

}  // namespace

void CompressBlanks(std::string& text) {
  if (text.empty()) return;
  size_t length = CompressBytes(reinterpret_cast<uint8_t*>(text.data()), text.size());
  text.resize(length);
}

void NormaliseText(std::string& text, const TCompareOptions& options) {
  if (text.empty()) return;
  text.resize(NormaliseBytes(reinterpret_cast<uint8_t*>(text.data()), text.size(), options));
}

void FoldText(std::string& text) {
  FoldBytes(reinterpret_cast<uint8_t*>(text.data()), text.size());
}

bool NormalisedTextsDiffer(std::string_view x, std::string_view y, const TCompareOptions& options) {
  TWorkCopy cx(x);
  TWorkCopy cy(y);
  Normalise(cx, options);
  Normalise(cy, options);
  return cx.Length != cy.Length ||
         (cx.Length > 0 && std::memcmp(cx.Bytes, cy.Bytes, cx.Length) != 0);
}

bool LinesDiffer(const uint8_t* x, const uint8_t* y, const TCompareOptions& options) {
  if (!Normalises(options)) {
    // Plain byte equality: the stored lengths decide most pairs at once.
    // Stored texts of 255 characters may be cut lines, which are equal only
    // when their whole texts are.
    if (x[0] != y[0]) return true;
    if (x[0] != kMaxLine) return std::memcmp(x + 1, y + 1, x[0]) != 0;
  }
  return WholeTextsDiffer(ComparedText(x), ComparedText(y), options);
}

std::string DisplayForm(const uint8_t* text, const TCompareOptions& options) {
  std::string form(TextView(text));
  if (options.CompressWhite) CompressBlanks(form);
  for (char& c : form) {
    uint8_t b = static_cast<uint8_t>(c);
    if (options.Mask && Masked(b)) b = kMaskByte;
    c = static_cast<char>(DisplayTable[b]);
  }
  return form;
}
