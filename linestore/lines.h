// Line lists: TRecordLists of TLineEntry, one entry per line of a file, and
// the loader that fills them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "linestore/records.h"
#include "linestore/result.h"

enum TLineMark : uint8_t {
  lmSame = 0,     // equal to the partner row's line
  lmDiffers = 1,  // part of a difference
  lmFiller = 2,   // inserted by the comparison; no text
};

// Where a line's counted string lies, in the seven bytes that hold every
// address a program is given on the 64-bit systems this builds for: the
// entry with its mark takes eight bytes, the node with its links 24. Reads
// and is set like the pointer it holds.
class TTextRef {
 public:
  TTextRef() = default;
  TTextRef(std::nullptr_t) {}
  TTextRef(uint8_t* text) {  // NOLINT: converts like the pointer it stands for
    const uint64_t bits = reinterpret_cast<uintptr_t>(text);
    std::memcpy(Bytes, &bits, sizeof(Bytes));
  }
  operator uint8_t*() const {  // NOLINT
    // Two overlapping loads of four bytes, put together in registers: the
    // comparison reads this in its innermost loop.
    uint32_t low, high;
    std::memcpy(&low, Bytes, sizeof(low));
    std::memcpy(&high, Bytes + 3, sizeof(high));
    const uint64_t bits = low | (uint64_t{high >> 8} << 32);
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(bits));
  }

 private:
  uint8_t Bytes[7] = {};
};
static_assert(sizeof(void*) == 8 && sizeof(TTextRef) == 7);
static_assert(std::endian::native == std::endian::little);

#pragma pack(push, 1)
struct TLineEntry {
  TLineMark Mark;
  TTextRef Text;  // counted string (Text[0] is the length); nullptr for a filler
};
#pragma pack(pop)
static_assert(sizeof(TLineEntry) == 8);

// A filler row of a compared list, no line of its file: the comparison marks
// it lmFiller and gives it no text.
inline bool IsFiller(const TLineEntry& entry) {
  return entry.Mark == lmFiller || entry.Text == nullptr;
}

constexpr int kMaxLine = 255;

// The stored text (at most 255 bytes) of a counted string.
inline std::string_view TextView(const uint8_t* text) {
  return {reinterpret_cast<const char*>(text + 1), text[0]};
}

// The whole line behind a stored text: for a line longer than 255 characters
// (tabs expanded) the full text kept aside when it was loaded, otherwise the
// stored text itself.
std::string_view WholeLine(const uint8_t* text);

// The entry at a list's current position (list must not be empty).
inline TLineEntry& CurrentLine(TRecordList& list) {
  return *static_cast<TLineEntry*>(CurrentRecord(list));
}

// How often a load tells how many lines it has stored.
constexpr int32_t kLinesPerReport = 100;

// What a load tells as it goes, for whoever shows its progress. The line
// store shows nothing itself.
class TLoadProgress {
 public:
  virtual ~TLoadProgress() = default;
  // The file was opened; reading starts.
  virtual void Started(const std::string& name) = 0;
  // Every kLinesPerReport lines stored: `lines` lines so far.
  virtual void LinesRead(int32_t lines) = 0;
  // Reading is over: how it ended, and the system's number for a failed read.
  virtual void Ended(TResult result, uint32_t error) = 0;
};

// Reads a file into the list (which is cleared first), telling `progress`
// (when given) how it goes. Ok, LdErr (cannot open or read) or NoMem.
TResult LoadFile(TRecordList& list, const std::string& name, TLoadProgress* progress = nullptr);

// Releases every entry's text, then clears the list.
void FreeLines(TRecordList& list);
