// The colours file: one "role = foreground on background" a line, with the
// names of the 16 colours, '#' comments and blank lines. Reading it gives
// the colours and a warning for each line that cannot be read; writing it
// back changes only the lines of roles whose colours changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/colors.h"

// A line that cannot be read (Line 0: the whole file) and what was wrong.
struct TColorWarning {
  int32_t Line = 0;
  std::string What;
};

struct TColorText {
  TColorSet Colors = DefaultColorSet();  // the defaults, with each readable line's colours
  std::vector<TColorWarning> Warnings;
};

// The name of colour 0 to 15 ("light-grey").
std::string_view ColorName(uint8_t color);

// "foreground on background" of an attribute.
std::string ColorPairText(uint8_t attr);

// The colours of a file's text. A role given twice keeps its first line's.
TColorText ReadColorText(std::string_view text);

// The text with the colours of the roles whose colours differ from what
// it gives them: each such role's line rewritten (its line end kept), or a
// line added at the end for a role it has no readable line for. Every other
// line stays as it was, comments and unreadable lines included.
std::string WriteColorText(std::string_view text, const TColorSet& colors);

// What reading the colours file at path gave. With named (the command line
// named the file), a missing file is a warning too; otherwise it gives the
// defaults without one. Warnings name the file.
struct TColorFile {
  TColorSet Colors = DefaultColorSet();
  std::vector<std::string> Warnings;  // whole lines, "path:line: what"
};
TColorFile ReadColorFile(const std::string& path, bool named);

// Writes the roles whose colours differ between before and after into the
// file at path (made, with its folder, when missing), changing only their
// lines: empty, or why it failed.
std::string SaveColorFile(const std::string& path, const TColorSet& before, const TColorSet& after);
