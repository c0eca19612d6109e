// Mouse reports as a terminal sends them once mouse reporting is on:
// xterm's X10 form, ESC [ M and three bytes, each 32 more than its value
// (button, column, row), and the SGR form, ESC [ < button ; column ; row
// and M (press) or m (release). A notch of the wheel is a key
// (kKeyWheelUp, kKeyWheelDown); every other report is no key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/keydecode.h"

// Decodes the report at the start of bytes, which start ESC [ M or ESC [ <.
// The report's bytes are used whole, whether or not they make a key, so
// that none of them is ever taken as a key of its own; the start of one
// waits for the rest (kmPartial), and one cut short for good (noMoreBytes)
// is dropped.
TKeyMatch DecodeMouse(std::span<const uint8_t> bytes, bool noMoreBytes, TKeyCode& code,
                      size_t& used);
