// Line lists: TRecordLists of TLineEntry, one entry per line of a file (the
// loader, loader.h, fills them), and the texts the entries hold.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "linestore/records.h"

enum TLineMark : uint8_t {
  lmSame = 0,     // equal to the partner row's line
  lmDiffers = 1,  // part of a difference
  lmFiller = 2,   // inserted by the comparison; no text
};

constexpr int kMaxLine = 255;

// A line's text: where its characters lie and how many are stored (at most
// 255; a longer line is stored as its first 255 characters, its whole text
// kept aside, see WholeLine). Chars is nullptr for a filler. The characters
// may lie in a file's bytes as loaded (even a read-only mapping of the
// file), so nothing writes through Chars.
struct TLineText {
  const uint8_t* Chars = nullptr;
  uint8_t Length = 0;
};

inline bool operator==(TLineText text, std::nullptr_t) { return text.Chars == nullptr; }

// A line text packed into the seven bytes after an entry's mark: the stored
// length, then the address in the six bytes that hold every address a
// program is given on the 64-bit systems this builds for. The entry with its
// mark takes eight bytes. Reads and is set like the TLineText it holds.
class TTextRef {
 public:
  TTextRef() = default;
  TTextRef(std::nullptr_t) {}
  TTextRef(TLineText text) {  // NOLINT: converts like the text it stands for
    const uint64_t bits = reinterpret_cast<uintptr_t>(text.Chars);
    Bytes[0] = text.Length;
    std::memcpy(Bytes + 1, &bits, sizeof(Bytes) - 1);
  }
  operator TLineText() const {  // NOLINT
    // Two overlapping loads of four bytes, put together in registers: the
    // comparison reads this in its innermost loop.
    uint32_t low, high;
    std::memcpy(&low, Bytes + 1, sizeof(low));
    std::memcpy(&high, Bytes + 3, sizeof(high));
    const uint64_t bits = low | (uint64_t{high >> 16} << 32);
    return {reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(bits)), Bytes[0]};
  }
  bool operator==(std::nullptr_t) const {
    // The same two loads as the conversion: asked for every row a search
    // passes.
    uint32_t low, high;
    std::memcpy(&low, Bytes + 1, sizeof(low));
    std::memcpy(&high, Bytes + 3, sizeof(high));
    return (low | high) == 0;
  }

 private:
  uint8_t Bytes[7] = {};
};
static_assert(sizeof(void*) == 8 && sizeof(TTextRef) == 7);
static_assert(std::endian::native == std::endian::little);

#pragma pack(push, 1)
struct TLineEntry {
  TLineMark Mark;
  TTextRef Text;  // the line's text; Chars is nullptr for a filler
};
#pragma pack(pop)
static_assert(sizeof(TLineEntry) == 8);

// A filler row of a compared list, no line of its file: the comparison marks
// it lmFiller and gives it no text, and every entry without a text is
// marked so. The mark alone tells: this runs for every row a scroll or a
// comparison passes.
inline bool IsFiller(const TLineEntry& entry) { return entry.Mark == lmFiller; }

// A row of two compared lists is a same row when its first entry is marked
// lmSame, or when that is a filler opposite a line marked lmSame: a blank
// line that a comparison ignoring blank lines set against nothing. Every
// other filler stands opposite a line marked lmDiffers.
inline bool RowIsSame(const TLineEntry& first, const TLineEntry& second) {
  return first.Mark == lmSame || (IsFiller(first) && second.Mark == lmSame);
}

// The entry a line list's node holds.
inline TLineEntry& EntryOf(TNode* node) { return *static_cast<TLineEntry*>(NodeRecord(node)); }

// The stored text (at most 255 bytes) of a line.
inline std::string_view TextView(TLineText text) {
  return {reinterpret_cast<const char*>(text.Chars), text.Length};
}

// The whole line behind a stored text: for a line longer than 255 bytes
// (a tab is one) the full text kept aside when it was loaded, otherwise the
// stored text itself.
std::string_view WholeLine(TLineText text);

// The entry at a list's current position (list must not be empty).
inline TLineEntry& CurrentLine(TRecordList& list) {
  return *static_cast<TLineEntry*>(CurrentRecord(list));
}
