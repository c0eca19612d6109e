// Line lists: TRecordLists of TLineEntry, one entry per line of a file, and
// the loader that fills them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/records.h"
#include "driver/result.h"

enum TLineMark : uint8_t {
  lmSame = 0,     // equal to the partner row's line
  lmDiffers = 1,  // part of a difference
  lmFiller = 2,   // inserted by the comparison; no text
};

#pragma pack(push, 1)
struct TLineEntry {
  TLineMark Mark;
  uint8_t* Text;  // counted string (Text[0] is the length); nullptr for a filler
};
#pragma pack(pop)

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

// Reads a file into the list (which is cleared first), writing the progress
// line when `progress` is set. Ok, LdErr (cannot open or read) or NoMem.
TResult LoadFile(bool progress, TRecordList& list, const std::string& name);

// Releases every entry's text, then clears the list.
void FreeLines(TRecordList& list);
