#include "driver/banner.h"

#include "driver/version.h"

namespace {

constexpr size_t kLineWidth = 79;

}  // namespace

std::string_view BannerText() {
  return "Linetwin " LTW_VERSION "  line-by-line text file compare, free to use and share";
}

std::string CentredLine(std::string_view text) {
  if (text.size() >= kLineWidth) return std::string(text);
  size_t left = (kLineWidth - text.size()) / 2;
  std::string line(left, ' ');
  line.append(text);
  line.append(kLineWidth - line.size(), ' ');
  return line;
}

std::string ShortenedName(std::string_view name) {
  constexpr size_t kShown = 255;
  constexpr size_t kKept = (kShown - 3) / 2;
  if (name.size() <= kShown) return std::string(name);
  std::string shown(name.substr(0, kKept));
  shown.append("...");
  shown.append(name.substr(name.size() - kKept));
  return shown;
}
