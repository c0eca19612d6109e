// When two lines count as equal, and the form in which a line is shown,
// under the comparison options given (white-space compression, masking and
// case folding).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "compare/options.h"
#include "linestore/line_ends.h"
#include "linestore/lines.h"

// The mask rule: with Mask on, a byte outside 20h..7Fh compares (and
// shows) as 07h, but for the tab, which stays a tab (and shows as the
// blanks up to its stop).
constexpr uint8_t kMaskByte = 0x07;
inline bool Masked(uint8_t c) { return (c < 0x20 && c != kTab) || c > 0x7F; }

// White space as compression sees it: a blank (20h) or a tab.
inline bool IsWhite(uint8_t c) { return c == 0x20 || c == kTab; }

// Removes leading and trailing white space (blanks and tabs) and reduces
// each inner run of it to one blank; with `all` every blank and tab goes.
void CompressBlanks(std::string& text, uint8_t all = 0);

// True for a line that is empty or holds only blanks and tabs: with
// IgnoreBlankLines such a line counts as equal to nothing.
bool IsBlankLine(std::string_view text);
bool IsBlankLine(TLineText text);

// True when case folds by Unicode's simple case folding in the side's
// lines: IgnoreCase is on and that file is shown as UTF-8.
inline bool FoldsUtf8(const TCompareOptions& options, TSide side) {
  return options.IgnoreCase && (side == TSide::First ? options.Utf8First : options.Utf8Second);
}

// True when the options leave every line's equality form equal to its text:
// equality is then plain byte equality of the whole lines.
inline bool FormIsText(const TCompareOptions& options) {
  return !options.CompressWhite && !options.Mask && !options.IgnoreCase;
}

// True when compression is the only option that makes a line's form differ
// from its text: two lines then compare by walking both texts in step, with
// no form built, about as cheaply as their bytes.
inline bool LinesCompareInStep(const TCompareOptions& options) {
  return !options.Mask && !options.IgnoreCase;
}

// True when case folds alike in the lines of both files, so that the form
// is the same function of the bytes on both sides: lines of equal bytes are
// then equal whatever the options.
inline bool FoldsAlike(const TCompareOptions& options) {
  return FoldsUtf8(options, TSide::First) == FoldsUtf8(options, TSide::Second);
}

// True when two stored lines hold the same bytes (whole lines behind cut
// ones).
bool SameBytes(TLineText x, TLineText y);

// Room for one equality form: on the stack for the usual short lines.
struct TFormBuffer {
  std::array<uint8_t, 256> Small;
  std::string Large;
  std::string Grown;  // a UTF-8 form whose folding takes more bytes than the text
};

// The equality form of a whole line (not cut at 255 characters): the bytes
// that equality compares. A tab is a tab, equal only to a tab, unless
// CompressWhite is on: white space (blanks and tabs) is compressed then, then bytes outside
// 20h..7Fh masked when Mask is on, then, when IgnoreCase is on, every byte through the options'
// fold table, or every character by Unicode's simple case folding where the side's file is shown
// as UTF-8. This is the one place that says what two lines must share to be equal. The view is
// `text` itself when FormIsText, else it lies in `buffer` and stays valid until the buffer is used
// again.
std::string_view EqualityForm(std::string_view text, const TCompareOptions& options,
                              TFormBuffer& buffer, TSide side = TSide::First);

// The same for a stored line (the whole line behind a cut one).
std::string_view EqualityForm(TLineText text, const TCompareOptions& options, TFormBuffer& buffer,
                              TSide side = TSide::First);

// True when the two lines (texts from the line store; x of the first file,
// y of the second) differ under the current options. Lines cut at 255
// characters compare by their whole text.
bool LinesDiffer(TLineText x, TLineText y, const TCompareOptions& options);

// The same for two lines of any sides (a line may be compared with one of
// its own file).
bool SidedLinesDiffer(TLineText x, TSide sideX, TLineText y, TSide sideY,
                      const TCompareOptions& options);

// Passes a text through a fold table in place (the case-folding step alone).
void FoldText(std::string& text, const TByteTable& fold);

// WholeTextsDiffer with compression, masking or case folding on.
bool NormalisedTextsDiffer(std::string_view x, std::string_view y, const TCompareOptions& options);

// True when two whole lines (not cut at 255 characters)
// differ under the current options: the comparison LinesDiffer makes once
// it has the whole texts. Plain byte equality unless compression, masking or
// case folding is on; that case is inline, as batch mode asks it for every
// pair of lines.
inline bool WholeTextsDiffer(std::string_view x, std::string_view y,
                             const TCompareOptions& options) {
  if (!FormIsText(options)) {
    // Most lines compared are equal: equal bytes need no forms.
    if (FoldsAlike(options) && x == y) return false;
    return NormalisedTextsDiffer(x, y, options);
  }
  return x.size() != y.size() || (!x.empty() && std::memcmp(x.data(), y.data(), x.size()) != 0);
}

// A quick answer for the common case: true when the stored lengths alone
// show that LinesDiffer is true (compression is off, so the form keeps every
// length: masking and folding through a table change bytes, never their
// number, which Unicode's folding may change; and the lengths differ; a cut
// line is stored with 255 characters and is at least that long). False
// settles nothing.
inline bool StoredLengthsDiffer(TLineText x, TLineText y, const TCompareOptions& options) {
  return !options.CompressWhite && !FoldsUtf8(options, TSide::First) &&
         !FoldsUtf8(options, TSide::Second) && x.Length != y.Length;
}
