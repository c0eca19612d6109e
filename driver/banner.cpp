#include "driver/banner.h"

std::string_view BannerText() {
  return "Linetwin 1.10  line-by-line text file compare, free to use and share";
}
