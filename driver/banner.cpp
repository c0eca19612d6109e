#include "driver/banner.h"

namespace {

constexpr size_t kLineWidth = 79;

}  // namespace

std::string_view BannerText() {
  return "Linetwin 1.10  line-by-line text file compare, free to use and share";
}

std::string CentredLine(std::string_view text) {
  if (text.size() >= kLineWidth) return std::string(text);
  size_t left = (kLineWidth - text.size()) / 2;
  std::string line(left, ' ');
  line.append(text);
  line.append(kLineWidth - line.size(), ' ');
  return line;
}
