// How names are written on a platform: which characters separate the parts
// of a path, where its last component starts, and the Win32 prefixes that
// take a path as it stands (\\?\) or name a device (\\.\). One set of rules for
// every layer that takes names apart; the rules of either platform can be
// used on any build, so that tests run both.
#pragma once

#include <cstddef>
#include <string_view>

// The separator the program puts into names it builds, and whether the
// Win32 forms hold ('\\', '/' and ':' separate, the \\?\ and \\.\ prefixes,
// no dot-files). '/' separates on both.
struct TNameRules {
  char Separator;
  bool Win32;
};

inline constexpr TNameRules kPosixNameRules = {'/', false};
inline constexpr TNameRules kWin32NameRules = {'\\', true};

// The rules of the platform the program is built for.
TNameRules PlatformNameRules();

// '/' on every platform; under the Win32 rules '\\' and a drive's ':' too.
bool IsPathSeparator(char c, const TNameRules& rules);

// The length of a \\?\ or \\.\ prefix (4) under the Win32 rules, else 0:
// the '?' and '.' of a prefix are no pattern and no extension.
size_t PathPrefixLength(std::string_view name, const TNameRules& rules);

// Where the last component starts: after the last separator, or after the
// prefix when there is none (0 without either).
size_t LastComponentStart(std::string_view name, const TNameRules& rules);
