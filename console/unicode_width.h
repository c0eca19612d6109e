// How many cells a Unicode character takes on the screen: the same table on
// every console backend, generated from the Unicode Character Database by
// scripts/gen_unicode_width.py (its version in kUnicodeWidthVersion).
#pragma once

#include <cstdint>
#include <string>

// 0 for combining marks and other zero-width characters, 2 for East Asian
// wide and fullwidth characters, 1 for everything else (controls included).
int CellWidth(char32_t c);

// True for the invisible format characters (general category Cf: the
// bidirectional controls, joiners, the byte order mark...) and the line and
// paragraph separators (Zl, Zp).
bool IsFormatCharacter(char32_t c);

// The Unicode version the table was made from, e.g. "15.0.0".
const char* UnicodeWidthVersion();

// The UTF-8 form of a character (a code point above U+10FFFF, or a
// surrogate, gives U+FFFD's).
std::string Utf8Encode(char32_t c);

// Decodes one UTF-8 sequence at the start of bytes[0..length): the number of
// bytes it takes (1 to 4) and the character in c, or 0 when the bytes there
// are no valid sequence (a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate, a value past U+10FFFF).
int Utf8Decode(const uint8_t* bytes, size_t length, char32_t& c);
