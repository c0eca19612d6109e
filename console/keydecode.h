// Turning the bytes a terminal sends into PC key codes (scan code * 256 +
// character): a table of escape sequences (xterm family, tmux and screen, the
// Linux console, rxvt; CSI and SS3 forms, with xterm's modifier parameters),
// plain bytes by the US keyboard's scan codes, ESC + key as Alt + key, and
// UTF-8 characters as code page 866 bytes ('?' for those it has none for);
// mouse reports by console/mousedecode.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "console/console.h"

enum TKeyMatch : uint8_t {
  kmComplete,  // a key: code and the number of bytes it took
  kmPartial,   // the bytes start a longer sequence: wait for more
  kmInvalid,   // the first used bytes are no key and are dropped
};

// Decodes the key at the start of bytes (not empty). With noMoreBytes (the
// short wait after an ESC ran out) a partial sequence is settled: a lone ESC
// is the Esc key, ESC [ and ESC O are Alt + [ and Alt + O, anything longer
// is dropped.
TKeyMatch DecodeKey(std::span<const uint8_t> bytes, bool noMoreBytes, TKeyCode& code, size_t& used);

// Bytes read from the terminal and not yet decoded.
struct TKeyBuffer {
  std::array<uint8_t, 4096> Bytes{};
  size_t Length = 0;
};

// Room left in the buffer.
size_t KeyBufferFree(const TKeyBuffer& buffer);

// Adds bytes (as many as fit).
void KeyBufferAppend(TKeyBuffer& buffer, std::span<const uint8_t> bytes);

// Takes the next key out of the buffer, dropping bytes that form none.
// False when the buffer is empty or holds only the start of a sequence
// (then partial is set, and the caller waits for more bytes or, after the
// short wait, calls again with noMoreBytes). With text given, it receives
// the character the key typed as the terminal sent it (UTF-8), or nothing
// for a key that types none (control bytes, escape sequences, Alt + key).
bool KeyBufferTake(TKeyBuffer& buffer, bool noMoreBytes, TKeyCode& code, bool& partial,
                   std::string* text = nullptr);
