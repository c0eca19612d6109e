// Character tables and the code-page files found next to the program.
#pragma once

#include <cstdint>
#include <string>

#include "linestore/records.h"

#pragma pack(push, 1)
struct TCodePage {
  uint8_t Name[8];  // length byte and up to 7 characters
  uint8_t Display[256];
  uint8_t Fold[256];
};
#pragma pack(pop)

extern uint8_t DisplayTable[256];
extern uint8_t FoldTable[256];
extern TRecordList CodePageList;

// Builds the code-page list and makes its first entry's tables active.
// False when memory ran out (the caller reports it and ends with code 3).
bool InitCodePages();

// The same, looking for code-page files in the given directory instead of
// the program's own (an empty name: none are looked for).
bool InitCodePages(const std::string& directory);

// More than one code page was found: the viewer's help tells of the key
// that switches between them.
inline bool SeveralCodePages() { return CodePageList.Count > 1; }

// Releases the code-page list.
void DoneCodePages();
