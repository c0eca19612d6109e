#include "viewer/short_names.h"

#include <algorithm>

namespace {

constexpr size_t kMaxNamePart = 64;
// A directory part this short (the marker and its separator) goes whole.
constexpr size_t kShortDirectory = 5;
constexpr std::string_view kDots = "...";

}  // namespace

std::string ShortenPath(std::string_view path, int32_t maxLength) {
  return ShortenPathFor(path, maxLength, PlatformNameRules());
}

std::string ShortenPathFor(std::string_view path, int32_t maxLength, const TNameRules& rules) {
  if (maxLength <= 0) return {};
  const auto m = static_cast<size_t>(maxLength);
  if (path.size() <= m) return std::string(path);

  // Directory part up to and including the last separator; the name after it.
  const size_t split = LastComponentStart(path, rules);
  std::string dir(path.substr(0, split));
  std::string name(path.substr(split, kMaxNamePart));
  std::string drive;
  if (rules.Win32 && dir.size() >= 2 && dir.find(':') == 1) {
    drive = dir.substr(0, 2);
    dir.erase(0, 2);
  }

  // Whether dir starts with the marker: the separator that follows the
  // directories left out, and "...".
  bool marked = false;
  for (;;) {
    if (drive.size() + dir.size() + name.size() <= m) return drive + dir + name;
    if (dir.empty()) {
      const auto keep = static_cast<int64_t>(m) - static_cast<int64_t>(drive.size()) - 3;
      name = name.substr(0, static_cast<size_t>(std::max<int64_t>(keep, 0))) + std::string(kDots);
      // Too short even for the drive and the dots: the first m characters.
      return (drive + name).substr(0, m);
    }
    if (dir.size() <= kShortDirectory) {
      dir.clear();
      continue;
    }
    if (marked) dir.erase(0, 1 + kDots.size());
    dir.erase(0, 1);
    const auto next =
        std::find_if(dir.begin(), dir.end(), [&](char c) { return IsPathSeparator(c, rules); });
    dir.erase(dir.begin(), next);
    if (dir.empty()) dir.push_back(rules.Separator);
    dir.insert(0, std::string(1, dir.front()).append(kDots));
    marked = true;
  }
}
