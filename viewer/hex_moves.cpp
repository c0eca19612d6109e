/*
 * Moves the byte view by changing Hex.Top, and carries the position between bytes and lines.
 * Scrolls, difference moves and searches first put Top on a row start of the current layout, then
 * step with the row functions, which extend the alignment as far as a step needs. Jumps to the
 * end, to an offset or to a find go through SetTop, which keeps the pane filled where there are
 * rows enough. EnterHex supplies the bytes the others work on and turns the top line into an
 * offset; LeaveHex turns the top row's offset back into a line.
 */
#include "viewer/hex_moves.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "linestore/line_ends.h"
#include "linestore/lines.h"
#include "viewer/hex_view.h"
#include "viewer/scroll.h"
#include "viewer/text_views.h"

namespace {

int32_t PerRow(const TViewer& viewer) { return HexLayoutOf(viewer).PerRow; }

// A pane of no rows counts as one, so the bottom row the moves work with exists and is then the
// top row itself.
int32_t Rows(const TViewer& viewer) { return std::max<int32_t>(viewer.State.PaneRows, 1); }

// The lowest top row: the last row on the bottom row.
THexPlace EndTop(TViewer& viewer) {
  TByteAlign& align = viewer.Hex.Align;
  const int32_t n = PerRow(viewer);
  THexPlace place = LastRow(align, n);
  // Goes back one row fewer than the pane holds: 19 steps for 20 rows. With fewer rows than that
  // it stops at the first row, which is then the lowest top.
  for (int32_t i = 1; i < Rows(viewer) && PrevRow(align, place, n); ++i) {
  }
  return place;
}

// The place as the top row, or the lowest top row when fewer rows than a
// pane's follow it; true when the top row changed.
bool SetTop(TViewer& viewer, THexPlace place) {
  THexState& hex = viewer.Hex;
  const int32_t n = PerRow(viewer);
  // Counts the rows from place on, place included, and no further than the pane reaches. EndTop,
  // which has to align the files to their ends, is thus called only when the pane would not be
  // filled.
  THexPlace probe = place;
  int32_t i = 1;
  while (i < Rows(viewer) && NextRow(hex.Align, probe, n)) ++i;
  if (i < Rows(viewer)) place = std::min(place, EndTop(viewer));
  const bool moved = place != hex.Top;
  hex.Top = place;
  return moved;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool HexPrefix(std::string_view text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// The first (last) offset at or after from (before `before`) where the
// needle starts in the bytes; -1 when none.
int64_t FindBytes(TBytes bytes, const std::string& needle, int64_t from, bool forward,
                  int64_t before) {
  // An empty needle would match at every position, so it counts as not found.
  if (needle.empty()) return -1;
  const std::string_view hay(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t at = std::string_view::npos;
  if (forward) {
    if (from <= static_cast<int64_t>(hay.size())) at = hay.find(needle, static_cast<size_t>(from));
  } else if (before > 0) {
    // The cut lets a match start before `before` and yet reach past it: with before 10 and a
    // needle of 3 bytes, the first 12 bytes are searched, so the last possible start is 9.
    at =
        hay.substr(0, std::min<size_t>(hay.size(), static_cast<size_t>(before) - 1 + needle.size()))
            .rfind(needle);
  }
  return at == std::string_view::npos ? -1 : static_cast<int64_t>(at);
}

}  // namespace

bool HexTopDiffers(TViewer& viewer) {
  TByteAlign& align = viewer.Hex.Align;
  return HasRow(align, viewer.Hex.Top) &&
         RowDiffers(align, RowAt(align, viewer.Hex.Top, PerRow(viewer)));
}

bool HexScrollDown(TViewer& viewer, int32_t n) {
  THexState& hex = viewer.Hex;
  const int32_t perRow = PerRow(viewer);
  // The bytes per row may have changed since Top was set; the steps below count in whole rows from
  // a row start.
  hex.Top = SnapPlace(hex.Top, perRow);
  if (!HasRow(hex.Align, hex.Top)) return false;
  // The bottom row walks ahead of the top row; the view stops once it is
  // the last.
  THexPlace bottom = hex.Top;
  for (int32_t i = 1; i < Rows(viewer) && NextRow(hex.Align, bottom, perRow); ++i) {
  }
  bool moved = false;
  // Top moves only after the bottom row could, so both stay the same distance apart and no blank
  // rows come up below the last.
  for (; n > 0 && NextRow(hex.Align, bottom, perRow); --n) {
    NextRow(hex.Align, hex.Top, perRow);
    moved = true;
  }
  return moved;
}

bool HexScrollUp(TViewer& viewer, int32_t n) {
  THexState& hex = viewer.Hex;
  const int32_t perRow = PerRow(viewer);
  hex.Top = SnapPlace(hex.Top, perRow);
  bool moved = false;
  for (; n > 0 && PrevRow(hex.Align, hex.Top, perRow); --n) moved = true;
  return moved;
}

bool HexHome(TViewer& viewer) {
  const bool moved = viewer.Hex.Top != THexPlace{};
  viewer.Hex.Top = {};
  return moved;
}

bool HexEnd(TViewer& viewer) { return SetTop(viewer, EndTop(viewer)); }

bool HexNextDifference(TViewer& viewer) {
  THexState& hex = viewer.Hex;
  const int32_t perRow = PerRow(viewer);
  hex.Top = SnapPlace(hex.Top, perRow);
  const THexPlace start = hex.Top;
  THexPlace at = start;
  // Past the differing rows at the top, then on to the next that differs.
  while (HasRow(hex.Align, at) && RowDiffers(hex.Align, RowAt(hex.Align, at, perRow))) {
    // The differing stretch runs to the last row, so there is nothing after it to look for and the
    // view goes to its end.
    if (!NextRow(hex.Align, at, perRow)) return SetTop(viewer, at);
  }
  THexPlace found = at;
  if (!HasRow(hex.Align, at)) return false;
  // With no difference further down, the view goes to the end as well.
  if (!NextDifferingRow(hex.Align, found, perRow)) found = LastRow(hex.Align, perRow);
  SetTop(viewer, found);
  // SetTop may hold the view back at the old top near the end, so the result compares the tops and
  // not the rows found.
  return hex.Top != start;
}

bool HexPrevDifference(TViewer& viewer) {
  THexState& hex = viewer.Hex;
  const int32_t perRow = PerRow(viewer);
  hex.Top = SnapPlace(hex.Top, perRow);
  const THexPlace start = hex.Top;
  TByteAlign& align = hex.Align;
  auto differs = [&](THexPlace place) { return RowDiffers(align, RowAt(align, place, perRow)); };
  THexPlace at = start;
  if (!HasRow(align, at)) return false;
  // Three walks up: out of the stretch the top is in, over the equal rows, then to the start of
  // the stretch met. If rows 5 to 7 differ and the top is row 12, the second walk stops at 7 and
  // the third at 5. With no difference above, the top becomes the first row.
  while (differs(at) && PrevRow(align, at, perRow)) {
  }
  while (!differs(at) && PrevRow(align, at, perRow)) {
  }
  if (differs(at)) {
    THexPlace before = at;
    while (PrevRow(align, before, perRow) && differs(before)) at = before;
  }
  // The walks only go up, so the check for rows missing below is not needed here.
  hex.Top = at;
  return at != start;
}

int64_t TypedOffset(std::string_view typed) {
  // Capping after each digit keeps the next step within int64_t: kLargest * 16 + 15 is exactly
  // INT64_MAX. A longer number stays at the cap instead of wrapping round to a small or negative
  // offset.
  constexpr int64_t kLargest = INT64_MAX / 16;
  int64_t value = 0;
  if (HexPrefix(typed)) {
    typed.remove_prefix(2);
    if (typed.empty()) return -1;
    for (const char c : typed) {
      const int digit = HexValue(c);
      if (digit < 0) return -1;
      value = std::min(value * 16 + digit, kLargest);
    }
    return value;
  }
  if (typed.empty()) return -1;
  for (const char c : typed) {
    if (c < '0' || c > '9') return -1;
    value = std::min<int64_t>(value * 10 + (c - '0'), kLargest);
  }
  return value;
}

bool HexGoToOffset(TViewer& viewer, int64_t offset) {
  if (offset < 0) return false;
  // An offset past the first file's end gives the last row, which SetTop then turns into the
  // lowest top row.
  return SetTop(viewer, RowOfOffset(viewer.Hex.Align, 1, offset, PerRow(viewer)));
}

std::string NeedleBytes(const TViewer& viewer, int pane, std::string_view typed) {
  // "0x4142" gives the two bytes 41 and 42; "0x414", with an odd digit, and "0x" alone are
  // searched for as text.
  if (HexPrefix(typed) && typed.size() > 2 && typed.size() % 2 == 0 &&
      std::all_of(typed.begin() + 2, typed.end(), [](char c) { return HexValue(c) >= 0; })) {
    std::string bytes;
    for (size_t k = 2; k < typed.size(); k += 2) {
      bytes.push_back(static_cast<char>(HexValue(typed[k]) * 16 + HexValue(typed[k + 1])));
    }
    return bytes;
  }
  if (typed.starts_with("\\") && HexPrefix(typed.substr(1))) typed.remove_prefix(1);
  return TypedInForm(typed, PaneForm(viewer.Text, pane), *viewer.Text.Display);
}

TSearchEnd HexSearch(TViewer& viewer, bool forward, bool again) {
  THexState& hex = viewer.Hex;
  TByteAlign& align = hex.Align;
  const int32_t perRow = PerRow(viewer);
  hex.Top = SnapPlace(hex.Top, perRow);
  if (!HasRow(align, hex.Top)) return TSearchEnd::NotFound;
  const THexRow top = RowAt(align, hex.Top, perRow);
  // Each pane gets its own needle, since the same typed text may be different bytes in the forms
  // of the two files.
  const std::string needle1 = NeedleBytes(viewer, 1, viewer.Search.Last);
  const std::string needle2 = NeedleBytes(viewer, 2, viewer.Search.Last);
  // Downwards from the top row's first byte (again: the next row's);
  // upwards from before the top row's end (again: its start).
  const int64_t skip1 = again ? top.Side1.Count : 0;
  const int64_t skip2 = again ? top.Side2.Count : 0;
  const int64_t end1 = top.Side1.Offset + (again ? 0 : top.Side1.Count);
  const int64_t end2 = top.Side2.Offset + (again ? 0 : top.Side2.Count);
  // For a top row of 16 bytes at offset 32, a search down starts at 32, or at 48 when repeated; a
  // search up takes starts below 48, or below 32 when repeated.
  const int64_t at1 = FindBytes(align.File1, needle1, top.Side1.Offset + skip1, forward, end1);
  const int64_t at2 = FindBytes(align.File2, needle2, top.Side2.Offset + skip2, forward, end2);
  if (at1 < 0 && at2 < 0) return TSearchEnd::NotFound;
  const THexPlace row1 = at1 >= 0 ? RowOfOffset(align, 1, at1, perRow) : THexPlace{};
  const THexPlace row2 = at2 >= 0 ? RowOfOffset(align, 2, at2, perRow) : THexPlace{};
  // The nearer find in the direction searched.
  bool take1 = at1 >= 0;
  bool take2 = at2 >= 0;
  // Downwards the upper row wins, upwards the lower one. Finds on the same row are both kept, so
  // both panes show theirs.
  if (take1 && take2 && row1 != row2) ((row1 < row2) == forward ? take2 : take1) = false;
  hex.Found = {};
  if (take1) hex.Found.Offset1 = at1, hex.Found.Length1 = static_cast<int64_t>(needle1.size());
  if (take2) hex.Found.Offset2 = at2, hex.Found.Length2 = static_cast<int64_t>(needle2.size());
  SetTop(viewer, take1 ? row1 : row2);
  return TSearchEnd::Found;
}

int64_t LineStartOffset(TBytes bytes, int64_t line) {
  const auto size = static_cast<int64_t>(bytes.size());
  int64_t at = 0;
  for (int64_t k = 0; k < line && at < size; ++k) {
    const auto* from = bytes.data() + at;
    const auto left = static_cast<size_t>(size - at);
    const void* feed = std::memchr(from, kLineFeed, left);
    const void* back = std::memchr(from, kReturn, left);
    if (feed == nullptr && back == nullptr) return size;
    const auto* end = static_cast<const uint8_t*>(feed == nullptr   ? back
                                                  : back == nullptr ? feed
                                                                    : std::min(feed, back));
    at = end - bytes.data() + 1;
    if (at < size && bytes[static_cast<size_t>(at)] == LineEndPartner(*end)) ++at;
  }
  return std::min(at, size);
}

int64_t LineOfOffset(TBytes bytes, int64_t offset) {
  // Counts over the bytes before the offset only; the clamp keeps an offset outside the file from
  // reading past the bytes.
  TLineCounter counter;
  CountLines(
      counter, bytes.data(),
      static_cast<size_t>(std::clamp<int64_t>(offset, 0, static_cast<int64_t>(bytes.size()))));
  return counter.Lines;
}

bool EnterHex(TViewer& viewer) {
  THexState& hex = viewer.Hex;
  // The bytes are fetched on the first entry and kept, alignment included, for later ones. If that
  // fails, On is left as it was.
  if (!hex.HaveBytes) {
    TBytes bytes1;
    TBytes bytes2;
    if (!viewer.LoadBytes || !viewer.LoadBytes(bytes1, bytes2)) return false;
    StartByteAlign(hex.Align, bytes1, bytes2);
    hex.HaveBytes = 1;
  }
  hex.Found = {};
  hex.On = 1;
  hex.Top = {};
  TRecordList& lines1 = viewer.File1Lines;
  TRecordList& lines2 = viewer.File2Lines;
  if (lines1.Count == 0 || lines2.Count == 0) return true;
  const bool second = IsFiller(CurrentLine(lines1));
  const int file = second ? 2 : 1;
  const int64_t line = second ? viewer.State.LinesAbove2 : viewer.State.LinesAbove1;
  const int64_t offset = LineStartOffset(file == 1 ? hex.Align.File1 : hex.Align.File2, line);
  SetTop(viewer, RowOfOffset(hex.Align, file, offset, PerRow(viewer)));
  return true;
}

void LeaveHex(TViewer& viewer) {
  THexState& hex = viewer.Hex;
  hex.On = 0;
  const int32_t perRow = PerRow(viewer);
  hex.Top = SnapPlace(hex.Top, perRow);
  TRecordList& lines1 = viewer.File1Lines;
  TRecordList& lines2 = viewer.File2Lines;
  if (!HasRow(hex.Align, hex.Top) || lines1.Count == 0 || lines2.Count == 0) return;
  const THexRow row = RowAt(hex.Align, hex.Top, perRow);
  if (row.Side1.Count > 0) {
    // LineOfOffset counts from 0, GoToLine is given the number counted from 1.
    GoToLine(viewer, LineOfOffset(hex.Align.File1, row.Side1.Offset) + 1);
    return;
  }
  // The row has bytes of the second file only, so its line is reached by scrolling from the start
  // until that many lines of the file lie above. The records and both counts must be reset
  // together, as the scrolling goes on from them.
  const int64_t line = LineOfOffset(hex.Align.File2, row.Side2.Offset);
  First(lines1);
  First(lines2);
  viewer.State.LinesAbove1 = 0;
  viewer.State.LinesAbove2 = 0;
  while (viewer.State.LinesAbove2 < line && ScrollDown(viewer, 1)) {
  }
  // Fillers of the second file belong to its line after them.
  while (IsFiller(CurrentLine(lines2)) && ScrollDown(viewer, 1)) {
  }
}
