#include "compare/blank_lines.h"

#include <algorithm>

#include "compare/equality.h"

namespace {

// Where the putting back stands in one list's blank lines.
struct TBlankCursor {
  const TBlankLines& Blanks;
  size_t Next = 0;     // the first blank line not yet put back
  int32_t Passed = 0;  // lines of the list passed so far

  // How many blank lines are due before the next line of the list.
  size_t Due() const {
    size_t end = Next;
    while (end < Blanks.After.size() && Blanks.After[end] == Passed) ++end;
    return end - Next;
  }
};

// Inserts `rows` rows before the list's current entry (appends them when
// `append`): the cursor's `due` blank lines, then fillers. The entry that was
// current stays current.
bool InsertRows(TRecordList& list, TBlankCursor& cursor, size_t due, size_t rows, bool append) {
  const TLineEntry filler{lmFiller, nullptr};
  for (size_t k = 0; k < rows; ++k) {
    TLineEntry entry = filler;
    if (k < due) {
      entry = cursor.Blanks.Entries[cursor.Next + k];
      entry.Mark = lmSame;
    }
    if (append) {
      if (!Append(list, &entry)) return false;
    } else {
      if (!InsertBefore(list, &entry)) return false;
      Next(list);
    }
  }
  cursor.Next += due;
  return true;
}

}  // namespace

void SetBlankLinesAside(TRecordList& list, TBlankLines& blanks) {
  if (!First(list)) return;
  int32_t passed = 0;
  while (true) {
    const TLineEntry entry = CurrentLine(list);
    if (IsBlankLine(static_cast<TLineText>(entry.Text))) {
      blanks.Entries.push_back(entry);
      blanks.After.push_back(passed);
      // Deleting the last entry leaves the one before it current, which is
      // passed already.
      const bool last = AtLast(list);
      DeleteCurrent(list);
      if (last || list.Count == 0) return;
      continue;
    }
    ++passed;
    if (!Next(list)) return;
  }
}

bool PutBlankLinesBack(TRecordList& a, TRecordList& b, const TBlankLines& blanksA,
                       const TBlankLines& blanksB) {
  TBlankCursor cursorA{blanksA}, cursorB{blanksB};
  if (First(a) && First(b)) {
    while (true) {
      const bool lineA = !IsFiller(CurrentLine(a));
      const bool lineB = !IsFiller(CurrentLine(b));
      const size_t dueA = lineA ? cursorA.Due() : 0;
      const size_t dueB = lineB ? cursorB.Due() : 0;
      const size_t rows = std::max(dueA, dueB);
      if (rows > 0 && (!InsertRows(a, cursorA, dueA, rows, false) ||
                       !InsertRows(b, cursorB, dueB, rows, false))) {
        return false;
      }
      cursorA.Passed += lineA ? 1 : 0;
      cursorB.Passed += lineB ? 1 : 0;
      const bool moreA = Next(a);
      const bool moreB = Next(b);
      if (!moreA || !moreB) break;
    }
  }
  // The blank lines after the last line of each file.
  const size_t dueA = blanksA.Entries.size() - cursorA.Next;
  const size_t dueB = blanksB.Entries.size() - cursorB.Next;
  const size_t rows = std::max(dueA, dueB);
  Last(a);
  Last(b);
  return InsertRows(a, cursorA, dueA, rows, true) && InsertRows(b, cursorB, dueB, rows, true);
}
