// The system's text for one of its error numbers, as UTF-8 whatever the
// system's own code page: for the reasons the program writes on standard
// error, which go out as characters on a console and as UTF-8 elsewhere.
#pragma once

#include <cstdint>
#include <string>

// The text for errno on POSIX, for GetLastError on Win32 (FormatMessageW,
// never the ANSI code page), without its closing full stop and line end;
// "error " and the number when the system has none.
std::string SystemErrorUtf8(uint32_t error);
