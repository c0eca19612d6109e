// File names shortened to fit the frame: leading directories give way to a
// marker first, the name itself last.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/paths.h"

// The path unchanged when it has at most maxLength characters; otherwise a
// shortened form of at most maxLength: leading directories give way to the
// marker "/..." (or "\..." where backslash is the separator), then the
// directory part goes, and only then is the name itself cut and ended with
// "...". Separators are those of the platform's name rules.
std::string ShortenPath(std::string_view path, int32_t maxLength);

// ShortenPath under either platform's name rules (under the Win32 rules '\\',
// '/' and ':' separate, and a drive "X:" leads the path).
std::string ShortenPathFor(std::string_view path, int32_t maxLength, const TNameRules& rules);
