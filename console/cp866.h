// The one table from code page 866 to Unicode that every backend shows cells
// and console text through.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The glyph of each byte; none is a control character.
extern const std::array<char32_t, 256> kCp866ToUnicode;

// The glyph of a byte as UTF-8 (1 to 3 bytes).
std::string_view Cp866Utf8(uint8_t byte);

// The byte that shows a typed character: ASCII 20h-7Eh as itself, the
// letters and symbols of 80h-FFh by the table; -1 when there is none.
int UnicodeToCp866(char32_t c);

// The byte whose glyph is c (any of the 256, the control bytes' symbols
// included; a blank is 20h); -1 when no byte shows as c.
int Cp866GlyphByte(char32_t c);

// The text a key's character byte types when nothing else tells it: the
// byte itself for 20h-7Eh, its glyph's UTF-8 for 80h-FFh, nothing for
// control bytes and 7Fh.
std::string TypedCharText(uint8_t ch);
