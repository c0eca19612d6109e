#include "viewer/frame.h"

#include <algorithm>
#include <array>
#include <vector>

#include "compare/rowfeed.h"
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
constexpr int32_t kHintFromRight = 10;  // the hint starts at ScreenCols - 10
constexpr int32_t kStateColumn = 3;
// The separator's label (at ScreenCols - 9) and a line cell before it stay
// clear of the second name in the horizontal split.
constexpr int32_t kSeparatorNameMargin = 14;
constexpr std::string_view kChangedNotice = "File changed on disk";
// A file's size or time changed since it was loaded: F5 loads it again.
constexpr std::string_view kReloadNotice = "changed on disk: F5";
// The files (or the comparison of them) are still loading behind the view.
constexpr std::string_view kLoadMark = "load";

bool LoadGoesOn(const TViewer& viewer) { return viewer.Feed != nullptr && viewer.Feed->Running(); }

// The letters of the comparison's state on the top edge, in their order
// after the matching line count: each gives its letter, or nothing while
// what it stands for is off. A new one is a line here.
struct TStateLetter {
  std::string_view (*Letter)(const TViewer& viewer);
};

constexpr std::array kStateLetters = std::to_array<TStateLetter>({
    {[](const TViewer& v) -> std::string_view {
      if (!v.Options.Compare.CompressWhite) return "";
      return v.Options.Compare.IgnoreAllWhite ? "W*" : "W";
    }},
    {[](const TViewer& v) -> std::string_view { return v.Options.Compare.Mask ? "M" : ""; }},
    {[](const TViewer& v) -> std::string_view { return v.Options.Compare.IgnoreCase ? "C" : ""; }},
    {[](const TViewer& v) -> std::string_view {
      return v.Options.Compare.SyncWindow == kWideSyncWindow ? "S" : "";
    }},
    {[](const TViewer& v) -> std::string_view { return v.Loop.Polarity ? "P" : ""; }},
    {[](const TViewer& v) -> std::string_view { return v.Options.Compare.Obtuse ? "O" : ""; }},
    {[](const TViewer& v) -> std::string_view { return v.Hex.On ? "X" : ""; }},
    {[](const TViewer& v) -> std::string_view { return v.Options.Fold ? "Z" : ""; }},
    {[](const TViewer& v) -> std::string_view {
      return v.Options.Compare.IgnoreBlankLines ? "B" : "";
    }},
    {[](const TViewer& v) -> std::string_view { return LoadGoesOn(v) ? kLoadMark : ""; }},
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

// The matching line count and the first `letters` letters that are on.
std::string StateTextOf(const TViewer& viewer, size_t letters) {
  std::string text = std::to_string(viewer.Options.Compare.MatchCount);
  size_t taken = 0;
  for (const TStateLetter& entry : kStateLetters) {
    const std::string_view letter = entry.Letter(viewer);
    if (letter.empty()) continue;
    if (taken++ == letters) break;
    text.append(" ").append(letter);
  }
  return text;
}

// The letters of the state that are on.
size_t StateLettersOn(const TViewer& viewer) {
  return static_cast<size_t>(
      std::count_if(kStateLetters.begin(), kStateLetters.end(),
                    [&](const TStateLetter& entry) { return !entry.Letter(viewer).empty(); }));
}

// One text of the top edge, drawn as " text ".
struct TEdgeText {
  std::string Text;
  TColorRole Role;
};

// The cells the texts take from kStateColumn on, each with a blank on both
// sides and a line cell between two of them.
int64_t EdgeWidth(const std::vector<TEdgeText>& texts) {
  int64_t width = 0;
  for (const TEdgeText& text : texts) width += static_cast<int64_t>(text.Text.size()) + 3;
  return width > 0 ? width - 1 : 0;
}

// What the top edge shows between kStateColumn and the column last: the
// state, the text form's name and, when a file changed on disk, the notice
// that says so (changed; empty when none). Where not all fit, the text form's name goes first, then
// the state's letters one at a time from the right, then the matching count; the notice goes last,
// and the state then takes its room.
std::vector<TEdgeText> TopEdgeTexts(const TViewer& viewer, int32_t last, std::string_view changed) {
  const size_t letters = StateLettersOn(viewer);
  for (const bool notice : {!changed.empty(), false}) {
    // letters + 1: the whole state and the text form's name; then the state
    // with one letter fewer each time; -1: no state at all.
    for (int64_t k = static_cast<int64_t>(letters) + 1; k >= -1; --k) {
      std::vector<TEdgeText> texts;
      if (k >= 0) {
        texts.push_back({StateTextOf(viewer, static_cast<size_t>(k)), clFrame});
      }
      if (k > static_cast<int64_t>(letters)) {
        texts.push_back({std::string(TextViewName(viewer.Text)), clFrame});
      }
      if (notice) texts.push_back({std::string(changed), clChanged});
      if (texts.empty() || kStateColumn + EdgeWidth(texts) - 1 <= last) return texts;
    }
  }
  return {};
}

// The top edge's texts and the help hint, each where it fits between the
// corners.
void DrawTopEdge(TViewer& viewer) {
  const int32_t cols = viewer.State.ScreenCols;
  const uint8_t attr = RoleColor(viewer.Options.Colors, clFrame);
  const int32_t hint = cols - kHintFromRight;
  if (hint >= 2) ClipPutString(kHelpHint, 1, hint, attr);
  // The flag is read once a drawing; the loop draws again when it turns on.
  const bool changed = FilesChanged(viewer);
  viewer.Loop.ChangeShown = changed ? 1 : 0;
  // The loop draws the frame again, without a key, once the load has ended.
  viewer.Loop.LoadShown = LoadGoesOn(viewer) ? 1 : 0;
  int32_t col = kStateColumn;
  // A file cut short under the view says so before a file merely changed.
  const std::string_view notice = changed                   ? kChangedNotice
                                  : viewer.Loop.DiskChanged ? kReloadNotice
                                                            : std::string_view();
  const std::vector<TEdgeText> texts = TopEdgeTexts(viewer, hint - 2, notice);
  for (const TEdgeText& text : texts) {
    const std::string shown = " " + text.Text + " ";
    ClipPutString(shown, 1, col, RoleColor(viewer.Options.Colors, text.Role));
    col += static_cast<int32_t>(shown.size()) + 1;
  }
}

std::string Blanks(int32_t count) {
  // A count below zero, as cols - 2 gives on a one-column screen, becomes an empty string; cast to
  // size_t unclamped it would ask for a huge one.
  return std::string(static_cast<size_t>(std::max(count, 0)), ' ');
}

}  // namespace

std::string StateText(const TViewer& viewer) { return StateTextOf(viewer, kStateLetters.size()); }

bool FilesChanged(const TViewer& viewer) {
  return viewer.FilesChanged != nullptr && viewer.FilesChanged();
}

bool ChangeNoticeDue(const TViewer& viewer) {
  return viewer.Loop.ChangeShown == 0 && FilesChanged(viewer);
}

void DrawFrame(TViewer& viewer, bool titlesOnly) {
  SetBoxChars(0xB3, 0xC4, 0xD9, 0xBF, 0xC0, 0xDA);
  if (!titlesOnly) ClearTextWindow();

  TViewState& view = viewer.State;
  const int32_t cols = view.ScreenCols;
  const int32_t rows = view.ScreenRows;
  const uint8_t attr = RoleColor(viewer.Options.Colors, clFrame);
  // A box needs two columns: on a screen of one, the header has none.
  if (cols >= 2) ClipDrawBox(1, 1, cols, 3, attr);
  DrawTopEdge(viewer);
  view.PaneRows = PaneRowsFor(rows, viewer.Options.Horizontal != 0);
  if (viewer.Options.Horizontal) {
    const int32_t split = view.SplitRow;
    ClipPutRepeated(cols, kThinLine, split, 1, attr);
    const int32_t room = cols - kSeparatorNameMargin;
    if (room > 0) {
      ClipPutString(" ", split, 2, attr);
      const int32_t shown = PutName(viewer.File2Name, room, split, 3, attr);
      ClipPutString(" ", split, 3 + shown, attr);
    }
    // The row below the second pane, where the rows do not halve evenly
    // (never the header's own rows on a screen too low for the panes).
    if (rows % 2 != 0 && rows > split) ClipPutString(Blanks(cols), rows, 1, attr);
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
    ClipPutString(Blanks(cols - 2), 2, 2, attr);
    PutName(viewer.File1Name, half - 3, 2, 3, attr);
    PutName(viewer.File2Name, half - 3, 2, half + 2, attr);
    if (!titlesOnly) {
      for (int32_t i = 1; i <= view.PaneRows; ++i) ClipPutString(Blanks(cols), 3 + i, 1, attr);
    }
  }
}
