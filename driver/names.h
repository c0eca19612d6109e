// The name rules of the command line: a name's parts, and the second name
// built from the first (a pattern, a directory, or nothing at all).
#pragma once

#include <string>
#include <string_view>

#include "platform/paths.h"

// A name split into its directory part (up to and including the last path
// separator), its name part and its extension part (from the last dot after
// the directory part). The three together give the name back. On POSIX a
// leading dot of the last component belongs to the name part, so ".profile"
// is a name part with no extension. A Win32 \\?\ or \\.\ prefix is part of
// the directory.
struct TNameParts {
  std::string Dir;
  std::string Name;
  std::string Ext;
};

TNameParts SplitName(std::string_view name, const TNameRules& rules = PlatformNameRules());

// True when the name holds '*' or '?' (outside a \\?\ prefix).
bool HasWildcard(std::string_view name, const TNameRules& rules);

// Whether a first name is refused as a pattern: it holds a wildcard, and
// (under the POSIX rules) names no existing file or directory.
bool IsFirstPattern(const std::string& name, const TNameRules& rules);

// The second file's name part from the pattern n2, where '*' stands for the
// first file's name part n1; e2 is replaced by its pattern applied to the
// first file's extension e1 ('*' stands for e1 without its dot). An empty
// result takes the first file's name, and then an empty extension the first
// file's one, so a bare directory gives "name.ext" (or "name." when the first
// file has no extension).
std::string ApplyNamePattern(std::string_view n1, std::string_view e1, std::string_view n2,
                             std::string& e2);

// The second name from its argument and the first name's parts: a pattern
// (or nothing) is built from the first name, in the first file's directory
// unless it has one of its own; a plain name is taken as typed; a directory
// gets the first file's name inside it.
std::string SecondName(const TNameParts& first, std::string_view argument, const TNameRules& rules);
