// Whether bytes are valid UTF-8, fast enough to look at every line of two
// large files before the viewer's first screen.
#pragma once

#include <string_view>

// What a scan finds: whether the bytes are valid UTF-8 (no stray
// continuation byte, no sequence cut short, no overlong form, no surrogate,
// nothing past U+10FFFF), and whether they hold a byte of 80h or above (in
// valid UTF-8: a multi-byte sequence).
struct TUtf8Scan {
  bool Valid;
  bool Multibyte;
};

// The scan, with the processor's vector instructions where it has them.
TUtf8Scan ScanUtf8(std::string_view bytes);

// The same, byte by byte on any processor (the vector scan is tested
// against it).
TUtf8Scan ScanUtf8Bytewise(std::string_view bytes);
