#include "platform/paths.h"

#include "platform/files.h"

TNameRules PlatformNameRules() { return {kPathSeparator, kPathSeparator == '\\'}; }

bool IsPathSeparator(char c, const TNameRules& rules) {
  return c == '/' || (rules.Win32 && (c == '\\' || c == ':'));
}

size_t PathPrefixLength(std::string_view name, const TNameRules& rules) {
  if (!rules.Win32 || name.size() < 4) return 0;
  if (name[0] != '\\' || name[1] != '\\' || name[3] != '\\') return 0;
  return name[2] == '?' || name[2] == '.' ? 4 : 0;
}

size_t LastComponentStart(std::string_view name, const TNameRules& rules) {
  const size_t prefix = PathPrefixLength(name, rules);
  for (size_t i = name.size(); i > prefix; --i) {
    if (IsPathSeparator(name[i - 1], rules)) return i;
  }
  return prefix;
}
