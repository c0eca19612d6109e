// How many cells a Unicode character takes on the screen: the same table on
// every console backend, generated from the Unicode Character Database by
// scripts/gen_unicode_width.py (its version in kUnicodeWidthVersion).
#pragma once

#include <cstdint>

// 0 for combining marks and other zero-width characters, 2 for East Asian
// wide and fullwidth characters, 1 for everything else (controls included).
int CellWidth(char32_t c);

// True for the invisible format characters (general category Cf: the
// bidirectional controls, joiners, the byte order mark...) and the line and
// paragraph separators (Zl, Zp).
bool IsFormatCharacter(char32_t c);

// The Unicode version the table was made from, e.g. "15.0.0".
const char* UnicodeWidthVersion();
