// The program's banner line, shown by the usage screen (centred) and the
// help pages (from column 1).
#pragma once

#include <string_view>

// "Linetwin", the version and the maker's notice, not centred.
std::string_view BannerText();
