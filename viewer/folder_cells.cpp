/*
 * Turns the folder list's data into text and coloured cells: the top edge, one line per pair, and
 * strings for the bottom row, which the caller draws. A row is laid out from both ends: the state
 * label and the path run from the left, the two sides' columns are set against the right edge, and
 * the path gets the cells between. Names drawn here go through PutOutsideText, the program's own
 * words straight to ClipPutString. Nothing is kept between calls, and widths come from
 * ConsoleWidth each time, so a resize needs no reset here.
 */
#include "viewer/folder_cells.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "viewer/clip.h"
#include "viewer/colors.h"
#include "viewer/folder_list.h"
#include "viewer/short_names.h"
#include "viewer/text_cells.h"

namespace {

// The longest label, "unreadable", takes 10 cells; the path starts 11 cells in and would overwrite
// a longer one.
constexpr int32_t kLabelCells = 11;  // the state column and a blank
constexpr int32_t kSizeCells = 10;   // a blank and the size, right-aligned
constexpr int32_t kTimeCells = 17;   // a blank and YYYY-MM-DD HH:MM
constexpr int32_t kTimesFrom = 100;  // screens this wide show the times too

// The label and colour of each state, in state order.
struct TStateLook {
  std::string_view Label;
  TColorRole Role;
};

// Indexed by the state's numeric value without a range check, so a state added to TPairState needs
// its entry at the same place.
constexpr std::array kStateLooks = std::to_array<TStateLook>({
    {"pending", clPending},
    {"identical", clSame},
    {"differs", clDiffers},
    {"only 1", clFiller},
    {"only 2", clFiller},
    {"kind", clDiffers},
    {"special", clDiffers},
    {"unreadable", clDiffers},
    {"no memory", clDiffers},
});

// The cells of a text from outside the program (a name), at most maxCells.
void PutOutsideText(std::string_view text, int32_t maxCells, int row, int col, uint8_t attr) {
  // On a narrow console the widths the callers work out can reach zero or below; nothing is drawn
  // then.
  if (maxCells <= 0) return;
  const std::vector<TCell> cells = TextCells(text, FormOfText(text), attr, maxCells);
  ClipPutCells(cells, row, col);
}

// The kind is tested before SizeUnknown, so a folder or special entry shows its word even when no
// size was read. A link's size gets "->" in front.
std::string SizeText(const TPairSide& side) {
  if (!side.Present) return "";
  if (side.Kind == TEntryKind::ekFolder) return "<folder>";
  if (side.Kind == TEntryKind::ekOther) return "<special>";
  if (side.SizeUnknown) return "";
  std::string text = std::to_string(side.Size);
  if (side.Kind == TEntryKind::ekLink) text = "->" + text;
  return text;
}

// A side's columns: the size, then the time when shown.
std::string SideText(const TPairSide& side, bool times) {
  std::string size = SizeText(side);
  // "1234" gets six blanks before it. A text over 10 characters is not cut: min keeps the unsigned
  // subtraction from wrapping, the column grows, and DrawListRow takes the extra cells from the
  // path.
  std::string text(static_cast<size_t>(kSizeCells) - std::min<size_t>(size.size(), kSizeCells),
                   ' ');
  text += size;
  if (times) {
    const std::string time = side.Present && !side.SizeUnknown ? TimeText(side.ChangedAt) : "";
    text += ' ';
    text += time;
    // An empty time is still filled to 16 cells, so both sides' columns line up from row to row.
    text.append(static_cast<size_t>(kTimeCells - 1) - std::min<size_t>(time.size(), 16), ' ');
  }
  return text;
}

// Days since 1970-01-01 to the civil date (the proleptic Gregorian calendar).
void CivilDate(int64_t days, int64_t& year, int& month, int& day) {
  // Moves day 0 to 0000-03-01. With years starting in March the leap day is a year's last day, and
  // the month formula below needs no leap case.
  days += 719468;
  // Division truncates toward zero, so a negative count is first lowered to round down to its
  // 400-year era of 146097 days.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months counted from March, 0 to 11. For 1970-01-01 dayOfYear is 306, so mp is 1532 / 153 = 10,
  // the day 306 - 306 + 1 = 1, the month 10 - 9 = 1; January and February then add one to the
  // year.
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Holds for 0 to 99 only; a larger value would give a first character past '9'.
std::string TwoDigits(int64_t value) {
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

// A row's mark in the marks column shown without colours.
char RowMarkOf(TPairState state) {
  switch (state) {
    case TPairState::psPending:
    case TPairState::psIdentical:
      return ' ';
    case TPairState::psOnly1:
      return '<';
    case TPairState::psOnly2:
      return '>';
    default:
      return '|';
  }
}

}  // namespace

std::string_view StateLabel(TPairState state) {
  return kStateLooks[static_cast<size_t>(state)].Label;
}

std::string TimeText(int64_t seconds) {
  // Rounds down for times before 1970, so that inDay stays within 0 to 86399: -1 gives day -1 and
  // second 86399, shown as 1969-12-31 23:59.
  const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const int64_t inDay = seconds - days * 86400;
  int64_t year = 0;
  int month = 0, day = 0;
  CivilDate(days, year, month, day);
  return std::to_string(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day) + " " +
         TwoDigits(inDay / 3600) + ":" + TwoDigits(inDay / 60 % 60);
}

void DrawListTop(const TViewColors& colors, std::string_view folder1, std::string_view folder2) {
  const uint8_t frame = RoleColor(colors, clFrame);
  const int32_t half = ConsoleWidth / 2;
  const int32_t hint = ConsoleWidth - 10;
  // The 6 leaves room for the frame and a blank on each side of the name. At 80 columns the first
  // name gets 34 cells, the second 26, and the hint starts at column 70.
  const std::string name1 = ShortenPath(EscapedFolderName(folder1), half - 6);
  const std::string name2 = ShortenPath(EscapedFolderName(folder2), hint - half - 4);
  PutOutsideText(" " + name1 + " ", half - 4, 1, 3, frame);
  PutOutsideText(" " + name2 + " ", hint - half - 2, 1, half + 1, frame);
  ClipPutString(" F1=Help ", 1, hint, frame);
}

void DrawListRow(const TViewColors& colors, const TFolderRow& row, int screenRow, bool selected) {
  const TStateLook& look = kStateLooks[static_cast<size_t>(row.State)];
  const uint8_t attr = RoleColor(colors, selected ? clFound : look.Role);
  const int32_t marks = colors.Plain ? 1 : 0;
  const int left = 2 + marks;
  const int32_t inner = ConsoleWidth - 2 - marks;
  const bool times = ConsoleWidth >= kTimesFrom;
  const std::string sides = SideText(row.Side1, times) + " " + SideText(row.Side2, times);
  // At 80 columns with colours: 78 inside the box, less 11 for the label, 21 for the sides and 1
  // blank, leaves 45 for the path.
  const int32_t pathCells = inner - kLabelCells - static_cast<int32_t>(sides.size()) - 1;
  if (marks > 0) ClipPutString(std::string(1, RowMarkOf(row.State)), screenRow, 2, attr);
  ClipPutRepeated(inner, ' ', screenRow, left, attr);
  ClipPutString(look.Label, screenRow, left, attr);
  const std::string path = EscapedPath(row.Path);
  // With fewer than 8 cells left for the path the sides are dropped, and the path, unshortened,
  // takes the rest of the row, clipped at its end.
  PutOutsideText(pathCells >= 8 ? ShortenPath(path, pathCells) : path,
                 pathCells >= 8 ? pathCells : inner - kLabelCells, screenRow, left + kLabelCells,
                 attr);
  if (pathCells >= 8)
    ClipPutString(sides, screenRow, ConsoleWidth - static_cast<int>(sides.size()), attr);
}

std::string StatusText(const std::vector<TFolderRow>& rows, const std::vector<size_t>& shown,
                       const TFolderListView& view) {
  // Counts over all rows, not just the shown ones, so pending pairs are told even while the list
  // hides them.
  const size_t pending =
      static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](const TFolderRow& r) {
        return r.State == TPairState::psPending;
      }));
  // Needs `shown` in ascending order, as ShownRows makes it. The place is right only when the
  // selection is a shown row, which KeepInView sees to before Draw.
  const auto at = std::lower_bound(shown.begin(), shown.end(), view.Selected);
  std::string text = " ";
  text += shown.empty()
              ? "no rows"
              : std::to_string(at - shown.begin() + 1) + "/" + std::to_string(shown.size());
  text += view.ShowAll ? "  all paths" : "  not identical";
  if (pending > 0) text += "  " + std::to_string(pending) + " pending";
  if (!shown.empty() && view.Selected < rows.size()) {
    const TFolderRow& row = rows[view.Selected];
    for (const TPairSide* side : {&row.Side1, &row.Side2}) {
      text += side == &row.Side1 ? "  1: " : "  2: ";
      if (!side->Present)
        text += "-";
      else if (side->SizeUnknown)
        text += "?";  // not read yet
      else
        text += SizeText(*side) + " " + TimeText(side->ChangedAt);
    }
  }
  return text;
}

std::string WhyNotOpened(const TFolderRow& row, std::string_view folder1,
                         std::string_view folder2) {
  switch (row.State) {
    case TPairState::psOnly1:
    case TPairState::psOnly2:
      return "Only in " + EscapedFolderName(row.State == TPairState::psOnly1 ? folder1 : folder2) +
             ": nothing to compare it with";
    case TPairState::psKind:
      return "Not of one kind on both sides: nothing to compare";
    case TPairState::psNotRegular:
      return "Not a regular file: never opened";
    case TPairState::psCannotRead:
      return "Cannot read: " + row.Reason;
    case TPairState::psNoMemory:
      return "Too big to compare in the memory there is";
    // The other states give an empty text, which Draw takes as no message, so the status stays on
    // the bottom row.
    default:
      break;
  }
  return "";
}
