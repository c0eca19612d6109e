/*
 * Draws the frame around the file text through the clipped output calls, and runs the help.
 * DrawFrame lays the header box, state, titles and separator, and sets the pane height that the
 * pane drawing relies on. DrawRulers calls it for the titles alone and then lays the rulers over
 * its lines. The help is split into screens anew for each height; ShowHelp steps through that list
 * and DrawHelpPage draws one entry of it. Paths are shortened by a loop that gives up one
 * directory at a time.
 */
#include "viewer/frame.h"

#include <algorithm>
#include <array>
#include <vector>

#include "console/console.h"
#include "platform/files.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/layout.h"

namespace {

constexpr uint8_t kThinLine = 0xC4;  // ─
constexpr std::string_view kHelpHint = "F1=Help";
constexpr int32_t kStateColumn = 3;
constexpr size_t kMaxNamePart = 64;
// A directory part this short (the marker and its separator) goes whole.
constexpr size_t kShortDirectory = 5;

constexpr uint8_t kRulerTick = 0xC2;  // ┬
constexpr uint8_t kRulerFive = 0xB3;  // │

std::string Blanks(int32_t count) {
  // A count below zero, as cols - 2 gives on a one-column screen, becomes an empty string; cast to
  // size_t unclamped it would ask for a huge one.
  return std::string(static_cast<size_t>(std::max(count, 0)), ' ');
}

// --- Help pages --------------------------------------------------------------

struct THelpLine {
  // Views string literals, so copies of a line stay valid in the vectors PageLines returns.
  std::string_view Text;
  TColorRole Role;
};

constexpr std::array<THelpLine, 11> kPage1Top = {{
    {"KEY        DESCRIPTION", clHelp},
    {"ESC, Q     exit with errorlevel 1 (for stopping batch files)", clHelp},
    {"ENTER      exit with errorlevel 0 (for continuing batch files)", clHelp},
    {"ARROWS     scroll up, down, left, right, etc", clHelp},
    {"SPACE,+,=  scroll to next difference", clHelp},
    {"-          scroll to previous difference", clHelp},
    {"/, ?       search forward, backward (F3, Shift-F3 search again)", clHelp},
    {":          go to a line of the first file", clHelp},
    {"1,2 .. 9   set matching line count", clHelp},
    {"C          case sensitivity on/off (only A..Z in UTF-8 text)", clHelp},
    {"D          toggle differing chars highlighting mode", clHelp},
}};

// Page 1 comes in parts so that PageLines can put kCodePageLine between S and W, in the order of
// the letters.
constexpr std::array<THelpLine, 6> kPage1Middle = {{
    {"H          toggle vertical/horizontal split screen", clHelp},
    {"M          toggle mask mode on/off", clHelp},
    {"N          toggle line numbers on/off", clHelp},
    {"P          reverse the polarity of the file sync logic", clHelp},
    {"R          toggle rulers on/off", clHelp},
    {"S          toggle re-sync scan from 100 to 500 lines", clHelp},
}};

constexpr THelpLine kCodePageLine = {"T          switch between file code page", clHelpUnavailable};

constexpr std::array<THelpLine, 1> kPage1Bottom = {{
    {"W          white space compression on/off", clHelp},
}};

constexpr std::array<THelpLine, 9> kPage2 = {{
    {"X          toggle HEX mode on/off", clHelpUnavailable},
    {"A-F2,A-F3  call KEDIT (or internal HEX editor) for both files", clHelpUnavailable},
    {"Alt-C      color setup", clHelpUnavailable},
    {"", clHelp},
    {"ERRORLEVEL returned to batch files", clHelp},
    {"0      files are identical -or- ENTER was pressed", clHelp},
    {"1      files are not identical -or- ESC was pressed", clHelp},
    {"2      can't find file", clHelp},
    {"3      out of memory", clHelp},
}};

constexpr std::string_view kMoreFooter = "ESC cancel     F1 more help";
constexpr std::string_view kLastFooter = "ESC cancel";
constexpr int kHelpColumn = 10;
constexpr int kFirstHelpRow = 4;

// The lines of a help page, in order.
std::vector<THelpLine> PageLines(const TViewer& viewer, int page) {
  std::vector<THelpLine> lines;
  if (page == 1) {
    lines.assign(kPage1Top.begin(), kPage1Top.end());
    lines.insert(lines.end(), kPage1Middle.begin(), kPage1Middle.end());
    // Without this line page 1 has 18 lines, with it 19.
    if (viewer.SeveralCodePages) lines.push_back(kCodePageLine);
    lines.insert(lines.end(), kPage1Bottom.begin(), kPage1Bottom.end());
  } else {
    lines.assign(kPage2.begin(), kPage2.end());
  }
  return lines;
}

// Lines of a help screen: rows 4 to rows - 2, above the footer.
size_t LinesPerScreen(int32_t rows) {
  // 25 rows give 20 lines, on rows 4 to 23. The floor of one keeps HelpScreens moving: a step of
  // zero would never reach the end of a page.
  return static_cast<size_t>(std::max<int32_t>(rows - kFirstHelpRow - 1, 1));
}

// The screens the help shows in turn: each page's lines in as many screens
// as the height needs, so that the footer never covers a line.
struct THelpScreen {
  int Page;
  size_t From;  // the page's first line on this screen
};

std::vector<THelpScreen> HelpScreens(const TViewer& viewer, int32_t rows) {
  std::vector<THelpScreen> screens;
  const size_t per = LinesPerScreen(rows);
  for (int page = 1; page <= 2; ++page) {
    const size_t count = PageLines(viewer, page).size();
    // Testing for 0 gives even an empty page one screen. With 16 rows a screen holds 11 lines, so
    // the 18 lines of page 1 make screens from 0 and from 11.
    for (size_t from = 0; from == 0 || from < count; from += per) screens.push_back({page, from});
  }
  return screens;
}

// Clears the screen, writes the banner line from column 1 of row 2, the
// screen's lines from row 4 and the footer on row rows - 1.
void DrawHelpScreen(const TViewer& viewer, const THelpScreen& screen, bool more, int32_t rows) {
  ClearTextWindow();
  ClipPutString(viewer.Banner, 2, 1, RoleColor(clHelp));
  const std::vector<THelpLine> lines = PageLines(viewer, screen.Page);
  const size_t end = std::min(lines.size(), screen.From + LinesPerScreen(rows));
  int row = kFirstHelpRow;
  for (size_t k = screen.From; k < end; ++k, ++row) {
    ClipPutString(lines[k].Text, row, kHelpColumn, RoleColor(lines[k].Role));
  }
  ClipPutString(more ? kMoreFooter : kLastFooter, rows - 1, 1, RoleColor(clHelp));
}

// Waits for ESC or, when wanted, F1; a resize takes the new size (the
// caller draws the help again).
TKeyCode WaitHelpKey(TViewer& viewer, bool acceptF1) {
  for (;;) {
    const TKeyCode key = ReadKeyCode();
    // Other keys are dropped. F1 counts only when a further screen exists, since ShowHelp then
    // reads the next entry of its list.
    if (key == kKeyEsc || (acceptF1 && key == kKeyF1)) return key;
    if (key == kKeyResize) {
      // Stored at once, so that ShowHelp finds the new row count on its next pass and the layout
      // fits when the help closes.
      TakeScreenSize(viewer.State, viewer.Options, ConsoleWidth, ConsoleHeight);
      return key;
    }
  }
}

}  // namespace

// The keys for these settings make a comparison due, and CompareAgain in turn makes the frame due,
// which is how a change reaches the top edge.
std::string StateText(const TViewer& viewer) {
  const TCompareOptions& compare = viewer.Options.Compare;
  std::string text = std::to_string(compare.MatchCount);
  if (compare.CompressWhite) text += " W";
  if (compare.Mask) text += " M";
  if (compare.IgnoreCase) text += " C";
  if (compare.SyncWindow == kWideSyncWindow) text += " S";
  if (viewer.Loop.Polarity) text += " P";
  return text;
}

void DrawFrame(TViewer& viewer, bool titlesOnly) {
  SetBoxChars(0xB3, 0xC4, 0xD9, 0xBF, 0xC0, 0xDA);
  if (!titlesOnly) ClearTextWindow();

  TViewState& view = viewer.State;
  const int32_t cols = view.ScreenCols;
  const int32_t rows = view.ScreenRows;
  const uint8_t attr = RoleColor(clFrame);
  // The lower edge on row 3 also carries rulers and top-line labels, so drawing the box again
  // wipes them.
  ClipDrawBox(1, 1, cols, 3, attr);
  // The comparison's state on the top edge, clear of the help hint.
  std::string state(1, ' ');
  state += StateText(viewer);
  state += ' ';
  // The state is left out where it would run into the hint. The longest, "9 W M C S P" with its
  // two blanks, takes 13 cells and so needs at least 27 columns.
  if (kStateColumn + static_cast<int32_t>(state.size()) < cols - 10) {
    ClipPutString(state, 1, kStateColumn, attr);
  }
  // Key H changes the split without taking the screen size again, so the height is worked out
  // here, and the frame must be drawn before the panes.
  view.PaneRows = PaneRowsFor(rows, viewer.Options.Horizontal != 0);
  if (viewer.Options.Horizontal) {
    ClipPutString(kHelpHint, 1, cols - 10, attr);
    const int32_t split = view.SplitRow;
    ClipPutRepeated(cols, kThinLine, split, 1, attr);
    std::string title(1, ' ');
    title += ShortenPath(viewer.File2Name, cols - 4);
    title += ' ';
    ClipPutString(title, split, 2, attr);
    // Both panes are equally high, so an odd row count leaves the last row over: 25 rows give a
    // pane on 4 to 13, the separator on 14 and a pane on 15 to 24. Blanking it with titles only as
    // well removes a ruler that stood there.
    if (rows % 2 != 0) ClipPutString(Blanks(cols), rows, 1, attr);
    if (!titlesOnly) {
      ClipPutString(Blanks(cols - 2), 2, 2, attr);
      ClipPutString(ShortenPath(viewer.File1Name, cols - 4), 2, 3, attr);
      for (int32_t i = 1; i <= view.PaneRows; ++i) {
        ClipPutString(Blanks(cols), 3 + i, 1, attr);
        ClipPutString(Blanks(cols), split + i, 1, attr);
      }
    }
  } else {
    // Each title keeps to its own half: at 80 columns both get 37 cells, from column 3 to 39 and
    // from 42 to 78.
    const int32_t half = view.HalfCols;
    ClipPutString(kHelpHint, 1, cols - 10, attr);
    ClipPutString(Blanks(cols - 2), 2, 2, attr);
    ClipPutString(ShortenPath(viewer.File1Name, half - 3), 2, 3, attr);
    ClipPutString(ShortenPath(viewer.File2Name, half - 3), 2, half + 2, attr);
    if (!titlesOnly) {
      for (int32_t i = 1; i <= view.PaneRows; ++i) ClipPutString(Blanks(cols), 3 + i, 1, attr);
    }
  }
}

void BuildRuler(TViewState& view) {
  auto& ruler = view.Ruler;
  ruler.fill(kRulerTick);
  for (int pos = 5; pos <= 245; pos += 10) ruler[pos - 1] = kRulerFive;
  for (int k = 10; k <= 250; k += 10) {
    const std::string digits = std::to_string(k);
    // Positions count from 1, indexes from 0. The number ends at its own position: 100 starts at
    // 98 and fills indexes 97 to 99.
    const int start = k - static_cast<int>(digits.size()) + 1;
    for (size_t d = 0; d < digits.size(); ++d)
      ruler[start - 1 + d] = static_cast<uint8_t>(digits[d]);
  }
}

void DrawRulers(TViewer& viewer) {
  const TViewState& view = viewer.State;
  const TViewOptions& options = viewer.Options;
  // The pane column where the text starts: 6 after a five-column number field, 1 without numbers.
  const int offset = options.LineNumbers ? view.NumberWidth + 1 : 1;
  // The ruler ends with its pane: at 80 columns and offset 6 it has 75 cells in the horizontal
  // split and 34 side by side.
  const int32_t limit = options.Horizontal ? view.ScreenCols - offset + 1 : view.HalfCols - offset;
  // A first column past the ruler's end becomes 256, which makes the length 0, so the slice never
  // reads beyond the data.
  const int32_t from = std::clamp<int32_t>(view.FirstColumn, 1, kRulerLength + 1);
  const int32_t length = std::clamp<int32_t>(limit, 0, kRulerLength - from + 1);
  const std::string_view slice(reinterpret_cast<const char*>(view.Ruler.data()) + from - 1,
                               static_cast<size_t>(length));

  // The frame must come first, since its edge on row 3 would overwrite the ruler.
  DrawFrame(viewer, true);
  const uint8_t attr = RoleColor(clRuler);
  if (options.Horizontal) {
    ClipPutString(slice, 3, offset, attr);
    // Only an odd row count has a spare row for the second ruler, below its pane.
    if (view.ScreenRows % 2 != 0) ClipPutString(slice, view.ScreenRows, offset, attr);
  } else {
    ClipPutString(slice, 3, offset, attr);
    ClipPutString(slice, 3, view.HalfCols + offset + 1, attr);
  }
}

std::string ShortenPath(std::string_view path, int32_t maxLength) {
  return ShortenPathFor(path, maxLength, kPathSeparator, kColonSeparates);
}

// Each pass drops the leading directory and puts the marker in its place. With at most 18
// characters, /home/user/docs/a.txt becomes /.../user/docs/a.txt (20), then /.../docs/a.txt (15),
// which fits.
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
      // The 3 is for the dots. Signed arithmetic lets a small m go below zero and be raised to 0:
      // with a drive, m = 10 keeps 5 characters of the name and m = 4 keeps none.
      const auto keep = static_cast<int64_t>(m) - static_cast<int64_t>(drive.size()) - 3;
      name = name.substr(0, static_cast<size_t>(std::max<int64_t>(keep, 0))) + "...";
      // Too short even for the drive and the dots: the first m characters.
      return (drive + name).substr(0, m);
    }
    // The marker with its separator is this long itself, so a further pass would only build it
    // again and the loop would never end.
    if (dir.size() <= kShortDirectory) {
      dir.clear();
      continue;
    }
    // The marker of the pass before comes off first, so that the next real directory goes instead
    // of it.
    if (dir.starts_with(marker)) dir.erase(0, marker.size());
    dir.erase(0, 1);
    const size_t next = dir.find(separator);
    dir.erase(0, next == std::string::npos ? dir.size() : next);
    dir.insert(0, marker);
    if (dir.back() != separator) dir.push_back(separator);
  }
}

void DrawHelpPage(const TViewer& viewer, int page, int32_t rows) {
  const std::vector<THelpScreen> screens = HelpScreens(viewer, rows);
  for (size_t k = 0; k < screens.size(); ++k) {
    if (screens[k].Page == page) {
      // The footer offers more help at the end of page 1 too, because page 2 follows in the list.
      // A page number other than 1 or 2 draws nothing.
      DrawHelpScreen(viewer, screens[k], k + 1 < screens.size(), rows);
      return;
    }
  }
}

void ShowHelp(TViewer& viewer) {
  // The screen shown is kept by its page and first line across a resize.
  THelpScreen shown{1, 0};
  for (;;) {
    const int32_t rows = viewer.State.ScreenRows;
    const std::vector<THelpScreen> screens = HelpScreens(viewer, rows);
    size_t k = 0;
    while (k + 1 < screens.size() &&
           (screens[k + 1].Page < shown.Page ||
            (screens[k + 1].Page == shown.Page && screens[k + 1].From <= shown.From))) {
      ++k;
    }
    const bool more = k + 1 < screens.size();
    DrawHelpScreen(viewer, screens[k], more, rows);
    const TKeyCode key = WaitHelpKey(viewer, more);
    if (key == kKeyEsc) break;
    // The index is within the list, since F1 comes back only when more is true. A resize leaves
    // shown alone, so returning to the old height brings back the same screen.
    if (key == kKeyF1) shown = screens[k + 1];
  }
  ClearTextWindow();
}
