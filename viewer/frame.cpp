#include "viewer/frame.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "platform/files.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/layout.h"
#include "viewer/text_cells.h"
#include "viewer/text_views.h"

namespace {

constexpr uint8_t kThinLine = 0xC4;  // ─
constexpr std::string_view kHelpHint = "F1=Help";
constexpr size_t kMaxNamePart = 64;
// A directory part this short (the marker and its separator) goes whole.
constexpr size_t kShortDirectory = 5;

constexpr uint8_t kRulerTick = 0xC2;  // ┬
constexpr uint8_t kRulerFive = 0xB3;  // │

// Drops the bytes of a UTF-8 sequence that a shortening cut short, just
// before the "..." that ends it (or at the end).
void DropCutSequence(std::string& shown) {
  const bool dots = shown.ends_with("...");
  size_t end = dots ? shown.size() - 3 : shown.size();
  size_t k = end;
  while (k > 0 && (static_cast<uint8_t>(shown[k - 1]) & 0xC0) == 0x80) --k;
  if (k == 0 || static_cast<uint8_t>(shown[k - 1]) < 0xC0) return;
  const std::string_view tail(shown.data() + k - 1, end - (k - 1));
  if (IsMultibyteUtf8(tail)) return;
  shown.erase(k - 1, end - (k - 1));
}

// The path shortened to fit in maxCells cells and drawn from (col, row) in
// its own text form; gives the cells drawn. ShortenPath counts bytes: the longest shortened form
// whose cells fit is taken, and a UTF-8 character cut by the shortening
// goes whole.
int32_t PutName(std::string_view path, int32_t maxCells, int row, int col, uint8_t attr) {
  if (maxCells <= 0) return 0;
  const TTextForm form = FormOfText(path);
  auto cellsOf = [&](int32_t limit) {
    std::string shown = ShortenPath(path, limit);
    if (form == TTextForm::Utf8 && shown.size() < path.size()) DropCutSequence(shown);
    return TextCells(shown, form, attr, 1 << 20);
  };
  // A name in the table form takes a cell a byte: shortened as it always was.
  std::vector<TCell> cells =
      cellsOf(form == TTextForm::Table ? maxCells : static_cast<int32_t>(path.size()));
  if (static_cast<int64_t>(cells.size()) > maxCells) {
    // The largest byte limit whose form fits.
    int32_t low = 0;
    int32_t high = static_cast<int32_t>(path.size());
    while (low < high) {
      const int32_t mid = low + (high - low + 1) / 2;
      if (static_cast<int64_t>(cellsOf(mid).size()) <= maxCells) {
        low = mid;
      } else {
        high = mid - 1;
      }
    }
    cells = cellsOf(low);
    if (static_cast<int64_t>(cells.size()) > maxCells) cells.clear();
  }
  ClipPutCells(cells, row, col);
  return static_cast<int32_t>(cells.size());
}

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

constexpr THelpLine kCodePageLine = {"T          switch between file code page", clHelp};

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
  // The list always has Auto, Default and UTF-8.
  PutHelpLine(kCodePageLine, row++);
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
  // The text form both panes are shown in, on the top edge.
  std::string formName(1, ' ');
  formName.append(TextViewName(viewer.Text)).push_back(' ');
  ClipPutString(formName, 1, 3, attr);
  view.PaneRows = PaneRowsFor(rows, viewer.Options.Horizontal != 0);
  if (viewer.Options.Horizontal) {
    ClipPutString(kHelpHint, 1, cols - 10, attr);
    const int32_t split = view.SplitRow;
    ClipPutRepeated(cols, kThinLine, split, 1, attr);
    ClipPutString(" ", split, 2, attr);
    const int32_t shown = PutName(viewer.File2Name, cols - 4, split, 3, attr);
    ClipPutString(" ", split, 3 + shown, attr);
    if (rows % 2 != 0) ClipPutString(Blanks(cols), rows, 1, attr);
    if (!titlesOnly) {
      ClipPutString(Blanks(cols - 2), 2, 2, attr);
      PutName(viewer.File1Name, cols - 4, 2, 3, attr);
      for (int32_t i = 1; i <= view.PaneRows; ++i) {
        ClipPutString(Blanks(cols), 3 + i, 1, attr);
        ClipPutString(Blanks(cols), split + i, 1, attr);
      }
    }
  } else {
    const int32_t half = view.HalfCols;
    ClipPutString(kHelpHint, 1, cols - 10, attr);
    ClipPutString(Blanks(cols - 2), 2, 2, attr);
    PutName(viewer.File1Name, half - 3, 2, 3, attr);
    PutName(viewer.File2Name, half - 3, 2, half + 2, attr);
    if (!titlesOnly) {
      for (int32_t i = 1; i <= view.PaneRows; ++i) ClipPutString(Blanks(cols), 3 + i, 1, attr);
    }
  }
}

std::string RulerSlice(int32_t from, int32_t length) {
  std::string slice;
  for (int64_t pos = std::max(from, 1); pos < static_cast<int64_t>(std::max(from, 1)) + length;
       ++pos) {
    const int64_t ten = (pos + 9) / 10 * 10;  // the multiple of ten at or after pos
    const std::string digits = std::to_string(ten);
    const int64_t start = ten - static_cast<int64_t>(digits.size()) + 1;
    if (pos >= start) {
      slice.push_back(digits[static_cast<size_t>(pos - start)]);
    } else {
      slice.push_back(static_cast<char>(pos % 10 == 5 ? kRulerFive : kRulerTick));
    }
  }
  return slice;
}

void DrawRulers(TViewer& viewer) {
  const TViewState& view = viewer.State;
  const TViewOptions& options = viewer.Options;
  const int offset = options.LineNumbers ? 6 : 1;
  const int32_t limit = options.Horizontal ? view.ScreenCols - offset + 1 : view.HalfCols - offset;
  const std::string slice = RulerSlice(view.FirstColumn, std::max<int32_t>(limit, 0));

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
