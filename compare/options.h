// What decides whether two lines are equal and how rows are lined up: the
// comparison's own options, filled by the driver from the command line and
// changed by the viewer's keys before a re-comparison.
#pragma once

#include <array>
#include <cstdint>

// The first reach of the search ahead, in lines: the default, and the wide
// one of the -s switch and the S key.
constexpr int32_t kSyncWindow = 100;
constexpr int32_t kWideSyncWindow = 500;

// A byte for each byte: a code page's display or fold table.
using TByteTable = std::array<uint8_t, 256>;

// The built-in fold table: A..Z as a..z, every other byte as itself.
inline constexpr TByteTable kDefaultFold = [] {
  TByteTable table{};
  for (int b = 0; b < 256; b++) {
    table[b] = static_cast<uint8_t>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
  }
  return table;
}();

// A way for the caller to stop a long comparison: asked every few thousand
// rows; true stops it (CompareFiles then returns Stopped).
struct TStopCheck {
  bool (*Asked)(void* context) = nullptr;  // none: the comparison runs to its end
  void* Context = nullptr;
};

// Which file a line comes from: the files may be shown in different text
// forms, and case folds by each file's own.
enum class TSide : uint8_t {
  First = 0,
  Second = 1,
};

struct TCompareOptions {
  uint8_t MatchCount = 4;            // consecutive equal pairs needed to resynchronise, 1..9
  int32_t SyncWindow = kSyncWindow;  // how far ahead a resynchronisation is searched at first
  uint8_t CompressWhite = 0;         // compress blanks before comparing and showing
  // With CompressWhite: every blank and tab goes, not only those at the ends
  // (`a = b` equals `a=b`).
  uint8_t IgnoreAllWhite = 0;
  // Lines that are empty or hold only blanks and tabs count as equal to
  // nothing: they stand opposite fillers as same rows, and pairs differing
  // only in them are identical.
  uint8_t IgnoreBlankLines = 0;
  uint8_t Mask = 0;        // bytes outside 20h..7Fh compare and show as 07h
  uint8_t IgnoreCase = 0;  // lines compare through the fold table
  // Obtuse compare: the rows of the resynchronisation as they come, without
  // the second alignment inside each difference (and, in the viewer, the
  // differing characters marked by position).
  uint8_t Obtuse = 0;
  // The fold table in use: the first code page's (the driver's), else the
  // built-in one. It outlives the comparisons made with these options.
  const TByteTable* Fold = &kDefaultFold;
  // Each file's text shown as UTF-8: IgnoreCase then folds its characters by
  // Unicode's simple case folding instead of the fold table.
  uint8_t Utf8First = 0;
  uint8_t Utf8Second = 0;
  TStopCheck Stop;
};
