// The program's banner line, shown by the usage screen (centred) and the
// help pages (from column 1).
#pragma once

#include <string>
#include <string_view>

// "Linetwin", the version and the maker's notice, not centred.
std::string_view BannerText();

// The text centred in a line of 79 columns: (79 - length) div 2 blanks, the
// text, and blanks up to 79 characters. A text of 79 characters or more
// comes back unchanged.
std::string CentredLine(std::string_view text);

// A name as messages show it: whole up to 255 characters, else its first and
// last characters around "...". Only the showing is shortened: the file
// opened is always the one named.
std::string ShortenedName(std::string_view name);
