// Which characters of two differing lines an alignment leaves unmatched:
// the in-line marks of a differing row. The lines come as sequences of
// comparison units (a line's characters as compared, each a number that is
// equal for equal characters); the viewer makes them and maps the answer
// back onto cells.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Lines of more units than this keep the positional marks (character i
// against character i), and so do lines that an alignment of at most
// MaxAlignEdits units inserted or deleted cannot line up: kMaxAlignEdits,
// fewer for long lines (the search's cost grows with the edits times the
// lengths), never fewer than kMinAlignEdits.
constexpr size_t kMaxAlignUnits = 10000;
constexpr int32_t kMaxAlignEdits = 400;
constexpr int32_t kMinAlignEdits = 40;
constexpr size_t kAlignWork = size_t{1} << 17;

// The edits an alignment of lines of these lengths may take.
int32_t MaxAlignEdits(size_t lengthA, size_t lengthB);

// What marks a differing row gets.
enum class TUnitMarks : uint8_t {
  Aligned,     // the units the alignment left unmatched
  WholeLine,   // the lines share too little: every unit of both is marked
  Positional,  // beyond the bounds: unit i against unit i
};

// A unit's number: its bytes themselves when they fit in seven (with their
// count in the eighth), else a hash of them with the top bits set, which no
// short unit has.
uint64_t UnitKey(std::string_view bytes);

// A shortest edit script of a against b (Myers' O(ND) difference): sets
// unmatchedA[i] (unmatchedB[j]) to 1 for every unit it deletes from a
// (inserts from b) and 0 for the others, so that the units left at 0 are a
// longest common subsequence of both, in order. False, with the flags
// undefined, when that takes more than maxEdits insertions and deletions
// together.
bool AlignUnits(std::span<const uint64_t> a, std::span<const uint64_t> b, int32_t maxEdits,
                std::vector<uint8_t>& unmatchedA, std::vector<uint8_t>& unmatchedB);

// No confetti: a matched stretch of one or two units with unmatched units
// before it and after it (on either side) becomes unmatched on both sides.
// The flags are an alignment's, as AlignUnits leaves them.
void DropShortMatches(std::vector<uint8_t>& unmatchedA, std::vector<uint8_t>& unmatchedB);

// The marks of a differing row: the alignment, its short matches dropped;
// when the units left matched are fewer than half the longer line's, every
// unit of both lines is marked instead (WholeLine, all flags 1). Positional
// (flags undefined) beyond kMaxAlignUnits or kMaxAlignEdits.
TUnitMarks MarkUnits(std::span<const uint64_t> a, std::span<const uint64_t> b,
                     std::vector<uint8_t>& unmatchedA, std::vector<uint8_t>& unmatchedB);
