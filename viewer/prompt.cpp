#include "viewer/prompt.h"

#include <algorithm>
#include <string>

#include "console/cp866.h"
#include "linestore/lines.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/search.h"

namespace {

constexpr std::string_view kNotFound = "Not found: ";
constexpr uint8_t kPromptCursor = '_';

char PromptSign(TPromptKind kind) {
  switch (kind) {
    case TPromptKind::Forward:
      return '/';
    case TPromptKind::Backward:
      return '?';
    case TPromptKind::Line:
      return ':';
    case TPromptKind::None:
      break;
  }
  return ' ';
}

// The character a key types into the prompt, 0 for none: control keys and
// keys without a character (ReadKeyCode gives the grey keys none) type
// nothing, and a line number takes digits only.
uint8_t TypedChar(TPromptKind kind, TKeyCode key) {
  const uint8_t ch = KeyChar(key);
  if (ch < 0x20 || ch == 0x7F) return 0;
  if (kind == TPromptKind::Line && (ch < '0' || ch > '9')) return 0;
  return ch;
}

// The bottom row and the rows the frame and the panes draw there again.
void BottomRowDue(TViewer& viewer) {
  viewer.Loop.RulerDue = 1;
  viewer.Loop.PanesDue = 1;
}

// Searches and tells what came of it: the view moves to the find, or the
// bottom row says that nothing was found and the console beeps.
void SearchAndTell(TViewer& viewer, bool forward) {
  const int32_t column = viewer.State.FirstColumn;
  if (SearchRows(viewer, forward)) {
    viewer.Loop.PanesDue = 1;
    if (viewer.State.FirstColumn != column) viewer.Loop.RulerDue = 1;
    return;
  }
  viewer.Search.Message = std::string(kNotFound) + viewer.Search.LastShown;
  WriteText("\a");
}

int64_t LineNumberOf(std::string_view digits) {
  constexpr int64_t kLargest = 2147483647;
  int64_t number = 0;
  for (const char c : digits) number = std::min<int64_t>(number * 10 + (c - '0'), kLargest);
  return number;
}

// ENTER: the prompt closes and its text is acted on.
void Submit(TViewer& viewer) {
  TViewerSearch& search = viewer.Search;
  const TPromptKind kind = search.Prompt;
  search.Prompt = TPromptKind::None;
  if (kind == TPromptKind::Line) {
    if (!search.Typed.empty() && GoToLine(viewer, LineNumberOf(search.Typed))) {
      viewer.Loop.PanesDue = 1;
    }
    return;
  }
  // An empty prompt repeats the last search in the prompt's direction.
  if (!search.Typed.empty()) {
    search.Last = TypedText(search.Typed);
    search.LastShown = search.Typed;
  }
  if (!search.Last.empty()) SearchAndTell(viewer, kind == TPromptKind::Forward);
}

}  // namespace

std::string TypedText(std::string_view typed) {
  std::string text;
  for (const char c : typed) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      text.push_back(c);
    } else {
      text.append(Cp866Utf8(byte));
    }
  }
  return text;
}

void OpenPrompt(TViewer& viewer, TPromptKind kind) {
  viewer.Search.Prompt = kind;
  viewer.Search.Typed.clear();
  viewer.Search.Message.clear();
}

void ActOnPromptKey(TViewer& viewer, TKeyCode key) {
  TViewerSearch& search = viewer.Search;
  // The prompt's keys never end the viewer.
  viewer.Loop.Key = 0;
  switch (key) {
    case kKeyEsc:
      search.Prompt = TPromptKind::None;
      BottomRowDue(viewer);
      return;
    case kKeyEnter:
    case kKeyPadEnter:
      BottomRowDue(viewer);
      Submit(viewer);
      return;
    case kKeyBackspace:
      if (!search.Typed.empty()) search.Typed.pop_back();
      return;
    default:
      break;
  }
  const uint8_t ch = TypedChar(search.Prompt, key);
  if (ch == 0) return;
  std::string longer = search.Typed;
  longer.push_back(static_cast<char>(ch));
  // A search text is a line's worth at most.
  if (TypedText(longer).size() <= static_cast<size_t>(kMaxLine)) search.Typed = longer;
}

void RepeatSearch(TViewer& viewer, bool forward) {
  if (viewer.Search.Last.empty()) {
    OpenPrompt(viewer, forward ? TPromptKind::Forward : TPromptKind::Backward);
    return;
  }
  SearchAndTell(viewer, forward);
}

void DrawBottomRow(const TViewer& viewer) {
  const TViewerSearch& search = viewer.Search;
  const int32_t cols = viewer.State.ScreenCols;
  const int32_t row = viewer.State.ScreenRows;
  if (cols <= 0 || row <= 0) return;
  std::string line;
  if (search.Prompt != TPromptKind::None) {
    // The end of a text wider than the screen shows, after the prompt's sign.
    const size_t room = static_cast<size_t>(std::max<int32_t>(cols - 2, 0));
    std::string_view typed = search.Typed;
    if (typed.size() > room) typed.remove_prefix(typed.size() - room);
    line.push_back(PromptSign(search.Prompt));
    line.append(typed);
    line.push_back(static_cast<char>(kPromptCursor));
  } else if (!search.Message.empty()) {
    line = search.Message;
  } else {
    return;
  }
  line.resize(static_cast<size_t>(cols), ' ');
  ClipPutString(line, row, 1, RoleColor(clPrompt));
}
