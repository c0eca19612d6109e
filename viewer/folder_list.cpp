/*
 * Runs the folder list on the full screen: one loop that takes in comparison results, draws when
 * something changed, and acts on keys until the user leaves. The selection is an index into
 * source.Rows, while `shown` holds the indexes of the visible rows and view.Top counts within
 * `shown`; ShownIndex converts from the first to the second. Whenever rows change state or the
 * filter is switched, `shown` must be made again, and KeepInView must run before Draw so that the
 * selection is a visible row. The search prompt is a mode of the same loop, so results keep
 * arriving while the user types.
 */
#include "viewer/folder_list.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/folder_cells.h"
#include "viewer/prompt.h"
#include "viewer/text_cells.h"

namespace {

// The first and last screen rows of the list, inside the box.
constexpr int kFirstRow = 2;

// F10 leaves the list as ENTER leaves the file viewer (ENTER opens a pair).
constexpr TKeyCode kKeyLeaveSame = FunctionKeyCode(10);
// The box ends on row ConsoleHeight - 1 and the status takes the last row. With 25 rows the list
// has rows 2 to 23, a page of 22.
int LastRow() { return ConsoleHeight - 2; }
int PageRows() { return std::max(1, LastRow() - kFirstRow + 1); }

// The keys of the list, for F1.
constexpr std::array<std::string_view, 12> kListKeys = {
    "Up, Down, PgUp, PgDn, Home, End   move the selection",
    "ENTER     open the selected pair in the file viewer",
    "          (ESC, q or ENTER there comes back to this list)",
    "A         all paths, or only those that are not identical",
    "/         search the paths for a text; / ENTER again: the next",
    "ESC, q    leave the list (exit code 1)",
    "F10       leave the list with exit code 0 (ENTER too when no row is shown)",
    "F1        this page",
    "",
    "Exit codes: 0 every pair identical (or F10), 1 differences (ESC),",
    "            2 something could not be read",
    "Press any key to go back to the list",
};

// Where the selected row stands among the shown rows (the nearest row
// after it when it is not shown, the last row at the end).
size_t ShownIndex(const std::vector<size_t>& shown, size_t selected) {
  // With rows 2, 5 and 9 shown, a selection of 6 gives index 2, and so does 12. An empty list
  // gives 0, which is no valid index, so callers test for that first.
  const auto at = std::lower_bound(shown.begin(), shown.end(), selected);
  if (at == shown.end()) return shown.empty() ? 0 : shown.size() - 1;
  return static_cast<size_t>(at - shown.begin());
}

// Keeps the selection on a shown row and the top row such that the
// selection is on screen.
void KeepInView(TFolderListView& view, const std::vector<size_t>& shown) {
  if (shown.empty()) {
    view.Top = 0;
    return;
  }
  const size_t index = ShownIndex(shown, view.Selected);
  view.Selected = shown[index];
  const auto page = static_cast<size_t>(PageRows());
  if (index < view.Top) view.Top = index;
  // Scrolls just far enough: with a page of 22 and Top 0, index 25 makes Top 4.
  if (index >= view.Top + page) view.Top = index + 1 - page;
  // Pulls the list down when it has become shorter, so no blank rows show while rows above are out
  // of sight. This only lowers Top to shown.size() - page, so the selection stays on screen.
  if (view.Top + page > shown.size()) view.Top = shown.size() > page ? shown.size() - page : 0;
}

void Draw(const TFolderListSource& source, const TFolderListView& view,
          const std::vector<size_t>& shown) {
  const uint8_t frame = RoleColor(source.Colors, clFrame);
  ClipDrawBox(1, 1, ConsoleWidth, ConsoleHeight - 1, frame);
  DrawListTop(source.Colors, source.Folder1Name, source.Folder2Name);
  for (int row = kFirstRow; row <= LastRow(); ++row) {
    const size_t index = view.Top + static_cast<size_t>(row - kFirstRow);
    if (index >= shown.size()) {
      ClipPutRepeated(ConsoleWidth - 2, ' ', row, 2, RoleColor(source.Colors, clFiller));
      continue;
    }
    const size_t at = shown[index];
    DrawListRow(source.Colors, source.Rows[at], row, at == view.Selected);
  }
  std::string bottom;
  uint8_t attr = RoleColor(source.Colors, clPrompt);
  // An open prompt hides a message, and a message hides the status.
  if (view.Prompting) {
    bottom.push_back('/');
    bottom.append(ShownText(view.Typed));
  } else if (!view.Message.empty()) {
    bottom.append(view.Message);
  } else {
    bottom = StatusText(source.Rows, shown, view);
    attr = RoleColor(source.Colors, clFrame);
  }
  // The whole row is blanked first, as the new text may be shorter than the one it replaces.
  ClipPutRepeated(ConsoleWidth, ' ', ConsoleHeight, 1, attr);
  ClipPutString(bottom, ConsoleHeight, 1, attr);
}

void ShowListHelp(const TViewColors& colors) {
  ClearTextWindow();
  ClipPutString("Folder list keys", 2, 3, RoleColor(colors, clPrompt));
  int row = 4;
  for (const std::string_view line : kListKeys)
    ClipPutString(line, row++, 3, RoleColor(colors, clHelp));
  // The key only closes the page and is dropped; the main loop then draws the list again.
  ReadKeyCode();
}

// The next shown row after the selection (wrapping) whose path holds the
// text; false when none does.
bool Search(const TFolderListSource& source, TFolderListView& view,
            const std::vector<size_t>& shown) {
  if (shown.empty() || view.LastSearch.empty()) return false;
  const size_t start = ShownIndex(shown, view.Selected);
  // Starts one past the selection and tests the selected row last: with 4 rows shown and the
  // selection at 2, the order is 3, 0, 1, 2. A text found only in the selected row thus counts as
  // found. The match is by exact bytes, so case matters.
  for (size_t step = 1; step <= shown.size(); ++step) {
    const size_t at = shown[(start + step) % shown.size()];
    if (source.Rows[at].Path.find(view.LastSearch) != std::string::npos) {
      view.Selected = at;
      return true;
    }
  }
  return false;
}

// A key while the search prompt is open.
void PromptKey(const TFolderListSource& source, TFolderListView& view,
               const std::vector<size_t>& shown, TKeyCode key, std::string_view text) {
  if (key == kKeyEsc) {
    view.Prompting = 0;
  } else if (key == kKeyEnter || key == kKeyPadEnter) {
    view.Prompting = 0;
    // ENTER on an empty prompt keeps the previous text, which is how "/ ENTER" finds the next
    // match.
    if (!view.Typed.empty()) view.LastSearch = view.Typed;
    if (!Search(source, view, shown) && !view.LastSearch.empty())
      view.Message = "Not found: " + ShownText(view.LastSearch);
  } else if (key == kKeyBackspace) {
    // The last character, all its UTF-8 bytes.
    while (!view.Typed.empty() && (static_cast<uint8_t>(view.Typed.back()) & 0xC0) == 0x80)
      view.Typed.pop_back();
    // The loop above took the continuation bytes; this takes the lead byte, or a plain ASCII
    // character. For the bytes C3 A9 the loop drops A9 and this line C3.
    if (!view.Typed.empty()) view.Typed.pop_back();
  } else if (!text.empty() && static_cast<uint8_t>(text[0]) >= 0x20) {
    // The key's text is preferred because it can hold a character of several bytes; the key code
    // below adds a single byte. Control characters are ignored in both cases.
    view.Typed.append(text);
  } else if (KeyChar(key) >= 0x20) {
    view.Typed.push_back(static_cast<char>(KeyChar(key)));
  }
}

// Moves the selection by `rows` shown rows (clamped to the list).
void MoveBy(TFolderListView& view, const std::vector<size_t>& shown, int64_t rows) {
  if (shown.empty()) return;
  const auto index = static_cast<int64_t>(ShownIndex(shown, view.Selected));
  const int64_t last = static_cast<int64_t>(shown.size()) - 1;
  // Clamping after the sum lets Home and End pass the whole list size as the distance.
  view.Selected = shown[static_cast<size_t>(std::clamp<int64_t>(index + rows, 0, last))];
}

}  // namespace

// Gives row indexes in ascending order, which the binary searches in ShownIndex and StatusText
// depend on.
std::vector<size_t> ShownRows(const std::vector<TFolderRow>& rows, uint8_t showAll) {
  std::vector<size_t> shown;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (showAll || RowDiffers(rows[i].State)) shown.push_back(i);
  }
  return shown;
}

// Returns fleNotShown before anything is drawn when the full screen cannot be had, fleEnter for
// F10 or for ENTER on an empty list, and fleEsc otherwise.
TFolderListEnd ShowFolderList(TFolderListSource& source) {
  SetColorless(source.Colors.Plain != 0);
  if (!BeginFullScreen()) return TFolderListEnd::fleNotShown;
  uint32_t position = 0, shape = 0;
  SaveCursor(position, shape);
  HideCursor();
  SetTextWindow(1, 1, ConsoleWidth, ConsoleHeight);
  TFolderListView view;
  TFolderListEnd end = TFolderListEnd::fleEsc;
  // The first screen shows the rows as they are; the results come after it.
  TFolderNews news{1, 1};
  std::vector<size_t> shown;
  bool drawDue = true;
  for (;;) {
    if (news.Changed) {
      shown = ShownRows(source.Rows, view.ShowAll);
      drawDue = true;
    }
    if (drawDue) {
      KeepInView(view, shown);
      Draw(source, view, shown);
      FlushOutput();
      drawDue = false;
    }
    // The list fills while no key is typed.
    if (news.Pending && !KeyWaiting()) {
      // While results are pending and no key waits, the loop goes round through Poll instead of
      // blocking in ReadKeyCode; once nothing is pending it waits for a key there.
      news = source.Poll(50);
      continue;
    }
    const TKeyCode key = ReadKeyCode();
    const std::string text(KeyText());
    drawDue = true;
    news = source.Poll(0);
    // Made again before the key is handled, so that moves and searches work on the rows as they
    // now are.
    if (news.Changed) shown = ShownRows(source.Rows, view.ShowAll);
    // A message lasts until the next key. It is cleared before the key is handled, so one set by
    // this key is still drawn.
    view.Message.clear();
    // Tested before the list's own keys, so that q, a and / can be typed into the search text.
    if (view.Prompting) {
      PromptKey(source, view, shown, key, text);
      continue;
    }
    if (key == kKeyEsc || KeyChar(key) == 'q' || KeyChar(key) == 'Q') break;
    if (key == kKeyLeaveSame || (shown.empty() && (key == kKeyEnter || key == kKeyPadEnter))) {
      end = TFolderListEnd::fleEnter;
      break;
    }
    const int64_t page = PageRows();
    switch (key) {
      case kKeyUp:
        MoveBy(view, shown, -1);
        continue;
      case kKeyDown:
        MoveBy(view, shown, 1);
        continue;
      case kKeyPgUp:
        MoveBy(view, shown, -page);
        continue;
      case kKeyPgDn:
        MoveBy(view, shown, page);
        continue;
      case kKeyHome:
        MoveBy(view, shown, -static_cast<int64_t>(shown.size()));
        continue;
      case kKeyEnd:
        MoveBy(view, shown, static_cast<int64_t>(shown.size()));
        continue;
      case kKeyF1:
        ShowListHelp(source.Colors);
        continue;
      case kKeyResize:
        // The window takes the new size; the redraw already due then fits Top to the new page
        // height.
        SetTextWindow(1, 1, ConsoleWidth, ConsoleHeight);
        continue;
      default:
        break;
    }
    if (key == kKeyEnter || key == kKeyPadEnter) {
      if (shown.empty()) continue;
      const TFolderRow& row = source.Rows[view.Selected];
      if (!CanOpenPair(row.State)) {
        view.Message = WhyNotOpened(row, source.Folder1Name, source.Folder2Name);
        continue;
      }
      // The returned text shows on the bottom row until the next key.
      view.Message = source.OpenPair(view.Selected);
      // The file viewer left the full screen: it is taken again.
      SetColorless(source.Colors.Plain != 0);  // the file viewer may have set its own
      if (!BeginFullScreen()) break;
      HideCursor();
      SetTextWindow(1, 1, ConsoleWidth, ConsoleHeight);
      // Opening the pair may have changed row states, and with them which rows the filter lets
      // through.
      shown = ShownRows(source.Rows, view.ShowAll);
    } else if (KeyChar(key) == 'a' || KeyChar(key) == 'A') {
      view.ShowAll = !view.ShowAll;
      // If the selected row is now hidden, KeepInView moves the selection to the next shown row,
      // or to the last one.
      shown = ShownRows(source.Rows, view.ShowAll);
    } else if (KeyChar(key) == '/') {
      view.Prompting = 1;
      // Only the typed text is emptied; LastSearch stays for a repeat.
      view.Typed.clear();
    }
  }
  SetTextWindow(1, 1, ConsoleWidth, ConsoleHeight);
  ClearTextWindow();
  // The cursor was saved after the full screen began, so it is put back before the full screen
  // ends.
  RestoreCursor(position, shape);
  EndFullScreen();
  return end;
}
