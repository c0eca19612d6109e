// The standard Russian keyboard layout, which puts the Cyrillic letters on
// the Latin letter keys: the scan code of the key a letter sits on, for
// letters that arrive without one (from a terminal as UTF-8, or from a
// console that reports no key for them).
#pragma once

#include <cstdint>

// The set 1 scan code of the key that types Cyrillic letter c (either case)
// on the Russian layout ("в" is on D: 20h); 0 for any other character.
uint8_t RussianLayoutScanCode(char32_t c);
