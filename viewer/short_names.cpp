#include "viewer/short_names.h"

#include <algorithm>

#include "platform/files.h"

namespace {

constexpr size_t kMaxNamePart = 64;
// A directory part this short (the marker and its separator) goes whole.
constexpr size_t kShortDirectory = 5;

}  // namespace

std::string ShortenPath(std::string_view path, int32_t maxLength) {
  return ShortenPathFor(path, maxLength, kPathSeparator, kColonSeparates);
}

std::string ShortenPathFor(std::string_view path, int32_t maxLength, char separator,
                           bool colonSeparates) {
  auto isSeparator = [&](char c) { return c == separator || (colonSeparates && c == ':'); };
  if (maxLength <= 0) return {};
  const auto m = static_cast<size_t>(maxLength);
  if (path.size() <= m) return std::string(path);

  // Directory part up to and including the last separator; the name after it.
  size_t split = 0;
  for (size_t k = path.size(); k > 0; --k) {
    if (isSeparator(path[k - 1])) {
      split = k;
      break;
    }
  }
  std::string dir(path.substr(0, split));
  std::string name(path.substr(split, kMaxNamePart));
  std::string drive;
  if (colonSeparates && dir.size() >= 2 && dir.find(':') == 1) {
    drive = dir.substr(0, 2);
    dir.erase(0, 2);
  }

  const std::string marker = std::string(1, separator) + "...";
  for (;;) {
    if (drive.size() + dir.size() + name.size() <= m) return drive + dir + name;
    if (dir.empty()) {
      const auto keep = static_cast<int64_t>(m) - static_cast<int64_t>(drive.size()) - 3;
      name = name.substr(0, static_cast<size_t>(std::max<int64_t>(keep, 0))) + "...";
      // Too short even for the drive and the dots: the first m characters.
      return (drive + name).substr(0, m);
    }
    if (dir.size() <= kShortDirectory) {
      dir.clear();
      continue;
    }
    if (dir.starts_with(marker)) dir.erase(0, marker.size());
    dir.erase(0, 1);
    const size_t next = dir.find(separator);
    dir.erase(0, next == std::string::npos ? dir.size() : next);
    dir.insert(0, marker);
    if (dir.back() != separator) dir.push_back(separator);
  }
}
