// Name patterns of directory listings, matched the same way on every
// platform.
#pragma once

#include <string_view>

// '*' matches any run of characters, '?' exactly one; ASCII letters match
// without regard to case.
bool MatchesPattern(std::string_view name, std::string_view pattern);
