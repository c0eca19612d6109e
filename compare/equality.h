// When two lines count as equal, and the form in which a line is shown,
// under the comparison options given (white-space compression, masking and
// case folding).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "compare/options.h"

// Removes leading and trailing blanks (20h) and reduces inner runs to one.
void CompressBlanks(std::string& text);

// True when the two lines (counted strings from the line store) differ under
// the current options. Lines cut at 255 characters compare by their whole text.
bool LinesDiffer(const uint8_t* x, const uint8_t* y, const TCompareOptions& options);

// WholeTextsDiffer with compression, masking or case folding on.
bool NormalisedTextsDiffer(std::string_view x, std::string_view y, const TCompareOptions& options);

// True when any option changes a text before it is compared.
inline bool Normalises(const TCompareOptions& options) {
  return options.CompressWhite || options.Mask || options.IgnoreCase;
}

// Brings a text into the form that comparisons use, in place: compression,
// then masking, then case folding through FoldTable, as the options say.
void NormaliseText(std::string& text, const TCompareOptions& options);

// Passes a text through FoldTable in place (the case folding step alone).
void FoldText(std::string& text);

// True when two whole lines (tabs expanded, not cut at 255 characters)
// differ under the current options: the comparison LinesDiffer makes once
// it has the whole texts. Plain byte equality unless compression, masking or
// case folding is on; that case is inline, as batch mode asks it for every
// pair of lines.
inline bool WholeTextsDiffer(std::string_view x, std::string_view y,
                             const TCompareOptions& options) {
  if (Normalises(options)) return NormalisedTextsDiffer(x, y, options);
  return x.size() != y.size() || (!x.empty() && std::memcmp(x.data(), y.data(), x.size()) != 0);
}

// A quick answer for the common case: true when the stored lengths alone
// show that LinesDiffer is true (neither compression nor masking is on, and
// the lengths differ; a cut line is stored with 255 characters and is at
// least that long). Case folding keeps every length, so it takes no part.
// False settles nothing.
inline bool StoredLengthsDiffer(const uint8_t* x, const uint8_t* y,
                                const TCompareOptions& options) {
  return !options.CompressWhite && !options.Mask && x[0] != y[0];
}

// The stored text as the panes show it: compressed and masked as the options
// say, then through DisplayTable. At most 255 bytes.
std::string DisplayForm(const uint8_t* text, const TCompareOptions& options);
