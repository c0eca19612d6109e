#include "viewer/frame.h"

#include <algorithm>
#include <array>
#include <vector>

#include "console/console.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/layout.h"
#include "viewer/short_names.h"
#include "viewer/text_cells.h"
#include "viewer/text_views.h"

namespace {

constexpr uint8_t kThinLine = 0xC4;  // ─
constexpr std::string_view kHelpHint = "F1=Help";
constexpr int32_t kStateColumn = 3;

// The letters of the comparison's state on the top edge, in their order
// after the matching line count: each gives its letter, or nothing while
// what it stands for is off. A new one is a line here.
struct TStateLetter {
  std::string_view (*Letter)(const TViewer& viewer);
};

constexpr std::array kStateLetters = std::to_array<TStateLetter>({
    {[](const TViewer& v) -> std::string_view {
      return v.Options.Compare.CompressWhite ? "W" : "";
    }},
    {[](const TViewer& v) -> std::string_view { return v.Options.Compare.Mask ? "M" : ""; }},
    {[](const TViewer& v) -> std::string_view { return v.Options.Compare.IgnoreCase ? "C" : ""; }},
    {[](const TViewer& v) -> std::string_view {
      return v.Options.Compare.SyncWindow == kWideSyncWindow ? "S" : "";
    }},
    {[](const TViewer& v) -> std::string_view { return v.Loop.Polarity ? "P" : ""; }},
    {[](const TViewer& v) -> std::string_view { return v.Options.Compare.Obtuse ? "O" : ""; }},
});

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

}  // namespace

std::string StateText(const TViewer& viewer) {
  std::string text = std::to_string(viewer.Options.Compare.MatchCount);
  for (const TStateLetter& entry : kStateLetters) {
    const std::string_view letter = entry.Letter(viewer);
    if (!letter.empty()) text.append(" ").append(letter);
  }
  return text;
}

void DrawFrame(TViewer& viewer, bool titlesOnly) {
  SetBoxChars(0xB3, 0xC4, 0xD9, 0xBF, 0xC0, 0xDA);
  if (!titlesOnly) ClearTextWindow();

  TViewState& view = viewer.State;
  const int32_t cols = view.ScreenCols;
  const int32_t rows = view.ScreenRows;
  const uint8_t attr = RoleColor(clFrame);
  ClipDrawBox(1, 1, cols, 3, attr);
  // The comparison's state on the top edge, clear of the help hint, and
  // after it the text form both panes are shown in.
  std::string state(1, ' ');
  state += StateText(viewer);
  state += ' ';
  std::string formName(1, ' ');
  formName.append(TextViewName(viewer.Text)).push_back(' ');
  const int32_t formColumn = kStateColumn + static_cast<int32_t>(state.size()) + 1;
  if (kStateColumn + static_cast<int32_t>(state.size()) < cols - 10) {
    ClipPutString(state, 1, kStateColumn, attr);
  }
  if (formColumn + static_cast<int32_t>(formName.size()) < cols - 10) {
    ClipPutString(formName, 1, formColumn, attr);
  }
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
