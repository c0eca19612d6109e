#include "viewer/help.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "viewer/clip.h"
#include "viewer/layout.h"

namespace {

constexpr THelpSubject kKeys = THelpSubject::Keys;
constexpr THelpSubject kUnavailable = THelpSubject::Unavailable;
constexpr THelpSubject kExitCodes = THelpSubject::ExitCodes;

// Every line of the help, in the order shown. A new line goes with the
// others of its subject; the layout finds it its page.
constexpr std::array kHelpLines = std::to_array<THelpLine>({
    {"KEY        DESCRIPTION", clHelp, kKeys},
    {"ESC, Q     exit with errorlevel 1 (for stopping batch files)", clHelp, kKeys},
    {"ENTER      exit with errorlevel 0 (for continuing batch files)", clHelp, kKeys},
    {"ARROWS     scroll up, down, left, right, etc", clHelp, kKeys},
    {"SPACE,+,=  scroll to next difference", clHelp, kKeys},
    {"-          scroll to previous difference", clHelp, kKeys},
    {"/, ?       search forward, backward (F3, Shift-F3 search again)", clHelp, kKeys},
    {":          go to a line of the first file", clHelp, kKeys},
    {"1,2 .. 9   set matching line count", clHelp, kKeys},
    {"B          ignore blank lines on/off", clHelp, kKeys},
    {"C          case sensitivity on/off", clHelp, kKeys},
    {"D          toggle differing chars highlighting mode", clHelp, kKeys},
    {"H          toggle vertical/horizontal split screen", clHelp, kKeys},
    {"M          toggle mask mode on/off", clHelp, kKeys},
    {"N          toggle line numbers on/off", clHelp, kKeys},
    {"O          obtuse compare (rows of the first alignment) on/off", clHelp, kKeys},
    {"P          reverse the polarity of the file sync logic", clHelp, kKeys},
    {"R          toggle rulers on/off", clHelp, kKeys},
    {"S          toggle re-sync scan from 100 to 500 lines", clHelp, kKeys},
    // The code-page list always has Auto, Default and UTF-8.
    {"T          switch between file code page", clHelp, kKeys},
    {"W          white space: compressed, all ignored (W*), off", clHelp, kKeys},
    {"F2,F4      call editor for first,second file (set EDITOR= )", clHelp, kKeys},
    {"F5         load both files again", clHelp, kKeys},
    {"Z          only the differences: fold the same rows on/off", clHelp, kKeys},
    {"X          toggle HEX mode on/off", clHelp, kKeys},
    {"A-F2,A-F3  call KEDIT (or internal HEX editor) for both files", clHelpUnavailable,
     kUnavailable},
    // A working command, kept where the page lists it.
    {"Alt-C      color setup", clHelp, kUnavailable},
    {"ERRORLEVEL returned to batch files", clHelp, kExitCodes},
    {"0      files are identical -or- ENTER was pressed", clHelp, kExitCodes},
    {"1      files are not identical -or- ESC was pressed", clHelp, kExitCodes},
    {"2      can't find file", clHelp, kExitCodes},
    {"3      out of memory", clHelp, kExitCodes},
});

constexpr std::string_view kMoreFooter = "ESC cancel     F1 more help";
constexpr std::string_view kLastFooter = "ESC cancel";
constexpr int kHelpColumn = 10;
constexpr int kFirstHelpRow = 4;

// Lines of a help screen: rows 4 to rows - 2, above the footer.
size_t LinesPerScreen(int32_t rows) {
  return static_cast<size_t>(std::max<int32_t>(rows - kFirstHelpRow - 1, 1));
}

// The screens the help shows in turn: each page's lines in as many screens
// as the height needs, so that the footer never covers a line.
struct THelpScreen {
  size_t Page;  // 0-based
  size_t From;  // the page's first line on this screen
};

std::vector<THelpScreen> HelpScreens(const std::vector<std::vector<THelpLine>>& pages,
                                     int32_t rows) {
  std::vector<THelpScreen> screens;
  const size_t per = LinesPerScreen(rows);
  for (size_t page = 0; page < pages.size(); ++page) {
    const size_t count = pages[page].size();
    for (size_t from = 0; from == 0 || from < count; from += per) screens.push_back({page, from});
  }
  return screens;
}

std::vector<std::vector<THelpLine>> HelpPages() { return LayOutHelp(HelpLines(), kHelpPageLines); }

// Clears the screen, writes the banner line from column 1 of row 2, the
// screen's lines from row 4 and the footer on row rows - 1.
void DrawHelpScreen(const TViewer& viewer, const std::vector<THelpLine>& lines,
                    const THelpScreen& screen, bool more, int32_t rows) {
  ClearTextWindow();
  ClipPutString(viewer.Banner, 2, 1, RoleColor(viewer.Options.Colors, clHelp));
  const size_t end = std::min(lines.size(), screen.From + LinesPerScreen(rows));
  int row = kFirstHelpRow;
  for (size_t k = screen.From; k < end; ++k, ++row) {
    ClipPutString(lines[k].Text, row, kHelpColumn, RoleColor(viewer.Options.Colors, lines[k].Role));
  }
  ClipPutString(more ? kMoreFooter : kLastFooter, rows - 1, 1,
                RoleColor(viewer.Options.Colors, clHelp));
}

// Waits for ESC or, when wanted, F1; a resize takes the new size (the
// caller draws the help again).
TKeyCode WaitHelpKey(TViewer& viewer, bool acceptF1) {
  for (;;) {
    const TKeyCode key = ReadKeyCode();
    if (key == kKeyEsc || (acceptF1 && key == kKeyF1)) return key;
    if (key == kKeyResize) {
      TakeScreenSize(viewer.State, viewer.Options, ConsoleWidth, ConsoleHeight);
      return key;
    }
  }
}

}  // namespace

std::span<const THelpLine> HelpLines() { return kHelpLines; }

std::vector<std::vector<THelpLine>> LayOutHelp(std::span<const THelpLine> lines, size_t pageLines) {
  pageLines = std::max<size_t>(pageLines, 1);
  std::vector<std::vector<THelpLine>> pages;
  size_t k = 0;
  while (k < lines.size()) {
    // The subject's run of lines: [k, end).
    size_t end = k;
    while (end < lines.size() && lines[end].Subject == lines[k].Subject) ++end;
    const size_t count = end - k;
    const size_t left = pages.empty() ? 0 : pageLines - pages.back().size();
    if (!pages.empty() && 1 + count <= left) {
      pages.back().push_back({"", clHelp, lines[k].Subject});
    } else {
      pages.emplace_back();
    }
    for (; k < end; ++k) {
      if (pages.back().size() == pageLines) pages.emplace_back();
      pages.back().push_back(lines[k]);
    }
  }
  return pages;
}

void DrawHelpPage(const TViewer& viewer, int page, int32_t rows) {
  const std::vector<std::vector<THelpLine>> pages = HelpPages();
  const std::vector<THelpScreen> screens = HelpScreens(pages, rows);
  for (size_t k = 0; k < screens.size(); ++k) {
    if (screens[k].Page + 1 == static_cast<size_t>(page)) {
      DrawHelpScreen(viewer, pages[screens[k].Page], screens[k], k + 1 < screens.size(), rows);
      return;
    }
  }
}

void ShowHelp(TViewer& viewer) {
  const std::vector<std::vector<THelpLine>> pages = HelpPages();
  // The screen shown is kept by its page and first line across a resize.
  THelpScreen shown{0, 0};
  for (;;) {
    const int32_t rows = viewer.State.ScreenRows;
    const std::vector<THelpScreen> screens = HelpScreens(pages, rows);
    size_t k = 0;
    while (k + 1 < screens.size() &&
           (screens[k + 1].Page < shown.Page ||
            (screens[k + 1].Page == shown.Page && screens[k + 1].From <= shown.From))) {
      ++k;
    }
    const bool more = k + 1 < screens.size();
    DrawHelpScreen(viewer, pages[screens[k].Page], screens[k], more, rows);
    const TKeyCode key = WaitHelpKey(viewer, more);
    if (key == kKeyEsc) break;
    if (key == kKeyF1) shown = screens[k + 1];
  }
  ClearTextWindow();
}
