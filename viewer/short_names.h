// File names shortened to fit the frame: leading directories give way to a
// marker first, the name itself last.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The path unchanged when it has at most maxLength characters; otherwise a
// shortened form of at most maxLength: leading directories give way to the
// marker "/..." (or "\..." where backslash separates), then the directory
// part goes, and only then is the name itself cut and ended with "...".
std::string ShortenPath(std::string_view path, int32_t maxLength);

// ShortenPath for a given separator, and whether a colon separates too (and
// a drive "X:" leads the path): the form of either platform.
std::string ShortenPathFor(std::string_view path, int32_t maxLength, char separator,
                           bool colonSeparates);
