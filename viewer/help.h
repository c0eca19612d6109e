// The help: one table of lines grouped by subject, laid out onto pages, and
// the screens that show them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "viewer/colors.h"
#include "viewer/session.h"

// What a help line tells of. The lines of one subject stay together on a
// page where they fit; the next subject follows after a blank line, or on a
// page of its own where it and the blank would not fit.
enum class THelpSubject : uint8_t {
  Keys = 0,         // the keys the viewer acts on
  Unavailable = 1,  // keys of features this program does not have
  ExitCodes = 2,    // the codes a run ends with
};

struct THelpLine {
  std::string_view Text;
  TColorRole Role;
  THelpSubject Subject;
};

// Lines a page holds: rows 4 to 23 of a screen of 25 rows.
constexpr size_t kHelpPageLines = 20;

// The help's lines, all of them in order.
std::span<const THelpLine> HelpLines();

// The lines laid out onto pages of at most pageLines lines: each subject
// after a blank line on the page before it, or at the top of the next page
// when it and the blank do not fit in what is left; a subject longer than
// a page runs on over the next pages.
std::vector<std::vector<THelpLine>> LayOutHelp(std::span<const THelpLine> lines, size_t pageLines);

// Draws the first screen of help page page (1-based) on a cleared screen of
// that height. A page runs on over as many screens as the height needs, so
// the footer on row rows - 1 never covers a line.
void DrawHelpPage(const TViewer& viewer, int page, int32_t rows);

// Shows the help's first screen; F1 leads to the next while there is one,
// ESC leaves; the screen is cleared on return. A resize takes the new size
// and redraws the screen shown.
void ShowHelp(TViewer& viewer);
