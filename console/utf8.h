// UTF-8 in one place: the encoder every backend and layer turns characters
// and cells into bytes with, and the program's one strict decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"

// The UTF-8 form of a character (a code point above U+10FFFF, or a
// surrogate, gives U+FFFD's).
std::string Utf8Encode(char32_t c);

// A character as UTF-8 (1 to 4 bytes; nothing for a surrogate or a value
// past 10FFFFh).
std::string Utf8Of(char32_t c);

// What a cell shows as UTF-8: its character, then its combining marks (at
// most 12 bytes, so the string never allocates). The second cell of a wide
// character (kWideTail) gives nothing: its character comes with the first.
std::string CellUtf8(const TCell& cell);

// The length of the sequence a byte leads: 1 for 00h-7Fh, 2 for C2h-DFh, 3
// for E0h-EFh, 4 for F0h-F4h, 0 for a byte that leads none.
int Utf8SequenceLength(uint8_t lead);

// The program's one UTF-8 decoder. Decodes one sequence at the start of
// bytes[0..length): the number of bytes it takes (1 to 4) and the character
// in c. The bytes there are no valid sequence when they start with a byte
// that leads none (80h-C1h, F5h-FFh: a stray continuation byte, a lead that
// makes only overlong forms or values past U+10FFFF), or the sequence is
// cut short (the end, or a byte that is no continuation byte, comes first),
// overlong, a surrogate (U+D800-DFFF) or past U+10FFFF. Then the result is
// 0 and c is left as it was: the caller takes the first byte alone (the
// panes and the console show it as its code page 866 glyph, the prompt as
// '?') and decodes again from the next.
int Utf8Decode(const uint8_t* bytes, size_t length, char32_t& c);
