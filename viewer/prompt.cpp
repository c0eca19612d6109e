#include "viewer/prompt.h"

#include <algorithm>
#include <string>

#include "console/cp866.h"
#include "console/utf8.h"
#include "linestore/lines.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/hex_moves.h"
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

// What a key types into the prompt: its text, or without one its character
// through code page 866; nothing for control keys and keys without a
// character, and a line number takes digits only.
std::string TypedBy(TPromptKind kind, TKeyCode key, std::string_view text, bool hex) {
  std::string typed = text.empty() ? TypedCharText(KeyChar(key)) : std::string(text);
  if (kind != TPromptKind::Line) return typed;
  // An offset of the byte view: decimal, or hex digits after 0x.
  const std::string_view digits = hex ? "0123456789abcdefABCDEFxX" : "0123456789";
  if (typed.size() != 1 || digits.find(typed[0]) == std::string_view::npos) return {};
  return typed;
}

// Takes the last character (all of its UTF-8 bytes) off the text.
void DropLastChar(std::string& text) {
  while (!text.empty() && (static_cast<uint8_t>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty()) text.pop_back();
}

// The bottom row and the rows the frame and the panes draw there again.
void BottomRowDue(TViewer& viewer) {
  // The frame too: the cells between the panes on the bottom row are the
  // frame's, and no pane draws them.
  viewer.Loop.FrameDue = 1;
  viewer.Loop.RulerDue = 1;
  viewer.Loop.PanesDue = 1;
}

// Searches and tells what came of it: the view moves to the find, or the
// bottom row says that nothing was found and the console beeps.
void SearchAndTell(TViewer& viewer, bool forward, bool again) {
  const int32_t column = viewer.State.FirstColumn;
  const TSearchEnd end =
      viewer.Hex.On ? HexSearch(viewer, forward, again) : SearchRows(viewer, forward, again);
  if (end == TSearchEnd::Stopped) return;
  if (end == TSearchEnd::Found) {
    viewer.Loop.PanesDue = 1;
    if (viewer.State.FirstColumn != column) viewer.Loop.RulerDue = 1;
    return;
  }
  viewer.Search.Message = std::string(kNotFound) + ShownText(viewer.Search.Last);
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
  if (kind == TPromptKind::Line && viewer.Hex.On) {
    if (HexGoToOffset(viewer, TypedOffset(search.Typed))) viewer.Loop.PanesDue = 1;
    return;
  }
  if (kind == TPromptKind::Line) {
    if (!search.Typed.empty() && GoToLine(viewer, LineNumberOf(search.Typed))) {
      viewer.Loop.PanesDue = 1;
    }
    return;
  }
  // An empty prompt repeats the last search in the prompt's direction.
  const bool again = search.Typed.empty();
  if (!again) search.Last = search.Typed;
  if (!search.Last.empty()) SearchAndTell(viewer, kind == TPromptKind::Forward, again);
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string shown;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t at = 0; at < text.size();) {
    char32_t c = 0;
    const int length = Utf8Decode(bytes + at, text.size() - at, c);
    // A byte that starts no valid sequence is no character: '?' too.
    const int byte = length > 0 ? UnicodeToCp866(c) : -1;
    shown.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    at += static_cast<size_t>(std::max(length, 1));
  }
  return shown;
}

void OpenPrompt(TViewer& viewer, TPromptKind kind) {
  viewer.Search.Prompt = kind;
  viewer.Search.Typed.clear();
  viewer.Search.Message.clear();
}

void ActOnPromptKey(TViewer& viewer, TKeyCode key, std::string_view text) {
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
      DropLastChar(search.Typed);
      return;
    default:
      break;
  }
  const std::string typed = TypedBy(search.Prompt, key, text, viewer.Hex.On != 0);
  // A search text is a line's worth at most.
  if (search.Typed.size() + typed.size() <= static_cast<size_t>(kMaxLine)) search.Typed += typed;
}

void RepeatSearch(TViewer& viewer, bool forward) {
  if (viewer.Search.Last.empty()) {
    OpenPrompt(viewer, forward ? TPromptKind::Forward : TPromptKind::Backward);
    return;
  }
  SearchAndTell(viewer, forward, true);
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
    std::string shown = ShownText(search.Typed);
    if (shown.size() > room) shown.erase(0, shown.size() - room);
    line.push_back(PromptSign(search.Prompt));
    line.append(shown);
    line.push_back(static_cast<char>(kPromptCursor));
  } else if (!search.Message.empty()) {
    line = search.Message;
  } else {
    return;
  }
  line.resize(static_cast<size_t>(cols), ' ');
  ClipPutString(line, row, 1, RoleColor(viewer.Options.Colors, clPrompt));
}
