#include "viewer/frame.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "platform/files.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/layout.h"

namespace {

constexpr uint8_t kThinLine = 0xC4;  // ─
constexpr std::string_view kHelpHint = "F1=Help";
constexpr size_t kMaxNamePart = 64;
// A directory part this short (the marker and its separator) goes whole.
constexpr size_t kShortDirectory = 5;

constexpr uint8_t kRulerTick = 0xC2;  // ┬
constexpr uint8_t kRulerFive = 0xB3;  // │

std::string Blanks(int32_t count) {
  return std::string(static_cast<size_t>(std::max(count, 0)), ' ');
}

// --- Help pages --------------------------------------------------------------

struct THelpLine {
  std::string_view Text;
  TColorRole Role;
};

constexpr std::array<THelpLine, 8> kPage1Top = {{
    {"KEY        DESCRIPTION", clHelp},
    {"ESC        exit with errorlevel 1 (for stopping batch files)", clHelp},
    {"ENTER      exit with errorlevel 0 (for continuing batch files)", clHelp},
    {"ARROWS     scroll up, down, left, right, etc", clHelp},
    {"SPACE, +   scroll to next difference", clHelp},
    {"-          scroll to previous difference", clHelp},
    {"1,2 .. 9   set matching line count", clHelp},
    {"C          case sensitivity on/off", clHelpUnavailable},
}};

constexpr std::array<THelpLine, 7> kPage1Middle = {{
    {"D          toggle differing chars highlighting mode", clHelp},
    {"H          toggle vertical/horizontal split screen", clHelp},
    {"M          toggle mask mode on/off", clHelp},
    {"N          toggle line numbers on/off", clHelp},
    {"P          reverse the polarity of the file sync logic", clHelp},
    {"R          toggle rulers on/off", clHelp},
    {"S          toggle re-sync scan from 100 to 500 lines", clHelp},
}};

constexpr THelpLine kCodePageLine = {"T          switch between file code page", clHelpUnavailable};

constexpr std::array<THelpLine, 4> kPage1Bottom = {{
    {"W          white space compression on/off", clHelp},
    {"X          toggle HEX mode on/off", clHelpUnavailable},
    {"F2,F3      call editor for first,second file (set EDITOR= )", clHelpUnavailable},
    {"A-F2,A-F3  call KEDIT (or internal HEX editor) for both files", clHelpUnavailable},
}};

constexpr std::array<THelpLine, 7> kPage2 = {{
    {"Alt-C      color setup", clHelpUnavailable},
    {"", clHelp},
    {"ERRORLEVEL returned to batch files", clHelp},
    {"0      files are identical -or- ENTER was pressed", clHelp},
    {"1      files are not identical -or- ESC was pressed", clHelp},
    {"2      can't find file", clHelp},
    {"3      out of memory", clHelp},
}};

constexpr std::string_view kPage1Footer = "ESC cancel     F1 more help";
constexpr std::string_view kPage2Footer = "ESC cancel";
constexpr int kHelpColumn = 10;

void PutHelpLine(const THelpLine& line, int row) {
  ClipPutString(line.Text, row, kHelpColumn, RoleColor(line.Role));
}

// Clears the screen and writes the banner line from column 1 of row 2.
void StartHelpPage(const TViewer& viewer) {
  ClearTextWindow();
  ClipPutString(viewer.Banner, 2, 1, RoleColor(clHelp));
}

void DrawPage1(const TViewer& viewer, int32_t rows) {
  StartHelpPage(viewer);
  int row = 4;
  for (const THelpLine& line : kPage1Top) PutHelpLine(line, row++);
  for (const THelpLine& line : kPage1Middle) PutHelpLine(line, row++);
  if (viewer.SeveralCodePages) PutHelpLine(kCodePageLine, row++);
  for (const THelpLine& line : kPage1Bottom) PutHelpLine(line, row++);
  ClipPutString(kPage1Footer, rows - 1, 1, RoleColor(clHelp));
}

void DrawPage2(const TViewer& viewer, int32_t rows) {
  StartHelpPage(viewer);
  int row = 4;
  for (const THelpLine& line : kPage2) PutHelpLine(line, row++);
  ClipPutString(kPage2Footer, rows - 1, 1, RoleColor(clHelp));
}

// Waits for one of the two keys (F1 only when wanted); a resize takes the new
// size and redraws the page.
TKeyCode WaitHelpKey(TViewer& viewer, bool acceptF1, int page) {
  for (;;) {
    const TKeyCode key = ReadKeyCode();
    if (key == kKeyEsc || (acceptF1 && key == kKeyF1)) return key;
    if (key == kKeyResize) {
      TakeScreenSize(viewer.State, viewer.Options, ConsoleWidth, ConsoleHeight);
      DrawHelpPage(viewer, page, viewer.State.ScreenRows);
    }
  }
}

}  // namespace

void DrawFrame(TViewer& viewer, bool titlesOnly) {
  SetBoxChars(0xB3, 0xC4, 0xD9, 0xBF, 0xC0, 0xDA);
  if (!titlesOnly) ClearTextWindow();

  TViewState& view = viewer.State;
  const int32_t cols = view.ScreenCols;
  const int32_t rows = view.ScreenRows;
  const uint8_t attr = RoleColor(clFrame);
  ClipDrawBox(1, 1, cols, 3, attr);
  view.PaneRows = PaneRowsFor(rows, viewer.Options.Horizontal != 0);
  if (viewer.Options.Horizontal) {
    ClipPutString(kHelpHint, 1, cols - 10, attr);
    const int32_t split = view.SplitRow;
    ClipPutRepeated(cols, kThinLine, split, 1, attr);
    std::string title(1, ' ');
    title += ShortenPath(viewer.File2Name, cols - 4);
    title += ' ';
    ClipPutString(title, split, 2, attr);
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
    const int start = k - static_cast<int>(digits.size()) + 1;
    for (size_t d = 0; d < digits.size(); ++d)
      ruler[start - 1 + d] = static_cast<uint8_t>(digits[d]);
  }
}

void DrawRulers(TViewer& viewer) {
  const TViewState& view = viewer.State;
  const TViewOptions& options = viewer.Options;
  const int offset = options.LineNumbers ? 6 : 1;
  const int32_t limit = options.Horizontal ? view.ScreenCols - offset + 1 : view.HalfCols - offset;
  const int32_t from = std::clamp<int32_t>(view.FirstColumn, 1, kRulerLength + 1);
  const int32_t length = std::clamp<int32_t>(limit, 0, kRulerLength - from + 1);
  const std::string_view slice(reinterpret_cast<const char*>(view.Ruler.data()) + from - 1,
                               static_cast<size_t>(length));

  DrawFrame(viewer, true);
  const uint8_t attr = RoleColor(clRuler);
  if (options.Horizontal) {
    ClipPutString(slice, 3, offset, attr);
    if (view.ScreenRows % 2 != 0) ClipPutString(slice, view.ScreenRows, offset, attr);
  } else {
    ClipPutString(slice, 3, offset, attr);
    ClipPutString(slice, 3, view.HalfCols + offset + 1, attr);
  }
}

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

void DrawHelpPage(const TViewer& viewer, int page, int32_t rows) {
  if (page == 1) {
    DrawPage1(viewer, rows);
  } else {
    DrawPage2(viewer, rows);
  }
}

void ShowHelp(TViewer& viewer) {
  DrawPage1(viewer, viewer.State.ScreenRows);
  if (WaitHelpKey(viewer, true, 1) == kKeyF1) {
    DrawPage2(viewer, viewer.State.ScreenRows);
    WaitHelpKey(viewer, false, 2);
  }
  ClearTextWindow();
}
