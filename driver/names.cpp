#include "driver/names.h"

#include "platform/files.h"

namespace {

// Copies pattern with every '*' replaced by fill.
std::string ReplaceStars(std::string_view pattern, std::string_view fill) {
  std::string result;
  for (char c : pattern) {
    if (c == '*') {
      result.append(fill);
    } else {
      result.push_back(c);
    }
  }
  return result;
}

}  // namespace

TNameParts SplitName(std::string_view name, const TNameRules& rules) {
  const size_t nameStart = LastComponentStart(name, rules);
  size_t searchFrom = nameStart;
  // Dot-files are a POSIX convention: there the leading dots of a name
  // belong to its name part.
  if (!rules.Win32) {
    while (searchFrom < name.size() && name[searchFrom] == '.') ++searchFrom;
  }
  size_t dot = name.find_last_of('.');
  size_t extStart = dot != name.npos && dot >= searchFrom ? dot : name.size();
  TNameParts parts;
  parts.Dir = std::string(name.substr(0, nameStart));
  parts.Name = std::string(name.substr(nameStart, extStart - nameStart));
  parts.Ext = std::string(name.substr(extStart));
  return parts;
}

bool HasWildcard(std::string_view name, const TNameRules& rules) {
  return name.find_first_of("?*", PathPrefixLength(name, rules)) != name.npos;
}

bool IsFirstPattern(const std::string& name, const TNameRules& rules) {
  if (!HasWildcard(name, rules)) return false;
  // On POSIX '*' and '?' may stand in a file's name, and a shell hands a
  // pattern that matched nothing on as it is: a name that exists is taken.
  // Win32 names never hold them.
  return rules.Win32 || (!IsRegularFile(name) && !IsDirectory(name));
}

std::string ApplyNamePattern(std::string_view n1, std::string_view e1, std::string_view n2,
                             std::string& e2) {
  std::string_view bareExt = e1;
  if (!bareExt.empty() && bareExt.front() == '.') bareExt.remove_prefix(1);

  std::string name = ReplaceStars(n2, n1);
  bool fromFirst = false;
  if (name.empty()) {
    name = std::string(n1);
    fromFirst = true;
  }
  std::string ext = ReplaceStars(e2, bareExt);
  if (ext.empty() && fromFirst) ext = e1;  // the first name as it is, no dot added
  e2 = ext;
  return name;
}

std::string SecondName(const TNameParts& first, std::string_view argument,
                       const TNameRules& rules) {
  std::string built;
  TNameParts second = SplitName(argument, rules);
  if (!second.Dir.empty() || HasWildcard(argument, rules) || argument.empty()) {
    if (second.Dir.empty()) second.Dir = first.Dir;
    second.Name = ApplyNamePattern(first.Name, first.Ext, second.Name, second.Ext);
    built = second.Dir + second.Name + second.Ext;
  } else {
    // A plain name is where the shell says it is: in the current directory.
    built = argument;
  }
  if (built != kStandardInputName && IsDirectory(built)) {
    // A directory: the first file's name inside it.
    std::string dir = built;
    if (!IsPathSeparator(dir.back(), rules)) dir.push_back(rules.Separator);
    std::string ext;
    std::string name = ApplyNamePattern(first.Name, first.Ext, "", ext);
    built = dir + name + ext;
  }
  return built;
}
