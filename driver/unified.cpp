#include "driver/unified.h"

#include <algorithm>
#include <cstdio>

#include "compare/codepages.h"
#include "compare/equality.h"
#include "linestore/lines.h"

namespace {

// A line's bytes, its line end included. The end follows the text in the
// file's bytes: a line feed, the CR LF that the line store ends lines at
// (a lone CR or an LF CR pair never ends one here: the lines are then taken
// at line feeds only, the returns in their texts), or none after the last.
std::string_view RawLine(const TUnifiedFile& file, TLineText text) {
  // Only a line of the longest stored length can have been cut: the others
  // need no look into the table of whole lines.
  const std::string_view whole = text.Length < kMaxLine ? TextView(text) : WholeLine(text);
  const char* end = whole.data() + whole.size();
  const char* last = reinterpret_cast<const char*>(file.Raw.Bytes) + file.Raw.Size;
  size_t ending = 0;
  if (end < last && *end == '\n') {
    ending = 1;
  } else if (last - end >= 2 && end[0] == '\r' && end[1] == '\n') {
    ending = 2;
  }
  return {whole.data(), whole.size() + ending};
}

// A file's lines one after the other, fillers passed: the writer asks for
// them in order, so no table of where lines start is needed.
struct TLineCursor {
  const TUnifiedFile& File;
  TNode* Node = nullptr;  // the node of line Line
  int64_t Line = -1;

  // Line i's bytes (i at or after the last line asked for).
  std::string_view At(int64_t i) {
    if (Line < 0) {
      Node = File.Lines.Head;
      while (IsFiller(EntryOf(Node))) Node = Node->Next;
      Line = 0;
    }
    for (; Line < i; ++Line) {
      do {
        Node = Node->Next;
      } while (IsFiller(EntryOf(Node)));
    }
    return RawLine(File, EntryOf(Node).Text);
  }
};

// One line after its mark: its bytes and line end, or a line end and the
// note for a last line without one.
void PutLine(TTextOut& out, char mark, TLineCursor& lines, int64_t i, const TByteTable& display) {
  const TUnifiedFile& file = lines.File;
  std::string_view line = lines.At(i);
  const bool ended = !line.empty() && line.back() == '\n';
  if (ended) line.remove_suffix(1);
  PutText(out, std::string_view(&mark, 1));
  PutFileBytes(out, line, file.Form, display);
  EndTextLine(out);
  if (!ended) {
    PutText(out, "\\ No newline at end of file");
    EndTextLine(out);
  }
}

void PutHeader(TTextOut& out, std::string_view marks, const TUnifiedFile& file) {
  PutText(out, marks);
  PutName(out, file.Name);
  PutText(out, "\t");
  PutText(out, HeaderTime(file.Raw.Changed));
  EndTextLine(out);
}

// Days since 1970-01-01 as year, month and day (the proleptic Gregorian
// calendar).
void CivilDate(int64_t days, int64_t& year, int& month, int& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t ofEra = days - era * 146097;
  const int64_t yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
  const int64_t ofYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shifted = (5 * ofYear + 2) / 153;
  day = static_cast<int>(ofYear - (153 * shifted + 2) / 5 + 1);
  month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::vector<TChange> FindChanges(const TUnifiedInput& input) {
  std::vector<TChange> changes;
  const TRecordList& list1 = input.One.Lines;
  const TRecordList& list2 = input.Two.Lines;
  int64_t line1 = 0, line2 = 0;
  bool open = false;  // the last row was part of the last change
  // Where neither file has a line end with a return, lines of the same
  // text differ in their ends only when one is a last line: the others'
  // ends need no look into the files' bytes.
  const bool endsVary = input.One.Returns != 0 || input.Two.Returns != 0;
  const int64_t last1 = input.One.Count - 1;
  const int64_t last2 = input.Two.Count - 1;
  // Blank lines are looked at only where changes of them are left out.
  const uint8_t blankOnly = input.IgnoreBlankLines ? 1 : 0;
  // Straight along the links, row by row: a million rows are passed here.
  const int32_t rows = std::min(list1.Count, list2.Count);
  TNode* node1 = list1.Head;
  TNode* node2 = list2.Head;
  for (int32_t row = 0; row < rows; ++row, node1 = node1->Next, node2 = node2->Next) {
    const TLineEntry& entry1 = EntryOf(node1);
    const TLineEntry& entry2 = EntryOf(node2);
    // A same row's texts are equal bytes unless the comparison was loose;
    // then only the line ends may tell its lines apart.
    const bool same =
        entry1.Mark == lmSame && entry2.Mark == lmSame &&
        (input.SameRowsEqual || (!endsVary && line1 != last1 && line2 != last2) ||
         RawLine(input.One, entry1.Text).size() == RawLine(input.Two, entry2.Text).size());
    if (same) {
      ++line1;
      ++line2;
      open = false;
    } else {
      if (!open) changes.push_back({line1, line2, 0, 0, blankOnly});
      open = true;
      if (changes.back().BlankOnly != 0 &&
          ((!IsFiller(entry1) && !IsBlankLine(static_cast<TLineText>(entry1.Text))) ||
           (!IsFiller(entry2) && !IsBlankLine(static_cast<TLineText>(entry2.Text))))) {
        changes.back().BlankOnly = 0;
      }
      if (!IsFiller(entry1)) {
        ++changes.back().Removed;
        ++line1;
      }
      if (!IsFiller(entry2)) {
        ++changes.back().Added;
        ++line2;
      }
    }
  }
  return changes;
}

std::string HunkRange(int64_t start, int64_t count) {
  if (count == 1) return std::to_string(start + 1);
  std::string range = std::to_string(count == 0 ? start : start + 1);
  range.push_back(',');
  range.append(std::to_string(count));
  return range;
}

std::string HeaderTime(const TFileTime& time) {
  const int64_t local = time.Seconds + int64_t{time.ZoneMinutes} * 60;
  const int64_t days = (local >= 0 ? local : local - 86399) / 86400;
  const int64_t ofDay = local - days * 86400;
  int64_t year = 0;
  int month = 0, day = 0;
  CivilDate(days, year, month, day);
  const int32_t zone = time.ZoneMinutes < 0 ? -time.ZoneMinutes : time.ZoneMinutes;
  char text[80];
  std::snprintf(text, sizeof(text), "%04lld-%02d-%02d %02d:%02d:%02d.%09d %c%02d%02d",
                static_cast<long long>(year), month, day, static_cast<int>(ofDay / 3600),
                static_cast<int>(ofDay / 60 % 60), static_cast<int>(ofDay % 60),
                static_cast<int>(time.Nanoseconds), time.ZoneMinutes < 0 ? '-' : '+',
                static_cast<int>(zone / 60), static_cast<int>(zone % 60));
  return text;
}

std::vector<THunk> FindHunks(const std::vector<TChange>& changes, int64_t context,
                             bool ignoreBlankLines) {
  std::vector<THunk> hunks;
  for (size_t first = 0; first < changes.size();) {
    // The hunk's changes: those whose context meets the one before; as
    // diff's -B has it, a change of blank lines only where its own context
    // reaches the change before.
    size_t last = first;
    while (last + 1 < changes.size()) {
      const TChange& next = changes[last + 1];
      const int64_t gap = next.Start1 - (changes[last].Start1 + changes[last].Removed);
      if (gap >= (ignoreBlankLines && next.BlankOnly ? context : 2 * context + 1)) break;
      ++last;
    }
    bool blank = ignoreBlankLines;
    for (size_t k = first; k <= last; ++k) blank = blank && changes[k].BlankOnly;
    if (!blank) hunks.push_back({first, last});
    first = last + 1;
  }
  return hunks;
}

bool WriteUnified(const TUnifiedInput& input, TTextOut& out) {
  const std::vector<TChange> changes = FindChanges(input);
  const std::vector<THunk> hunks = FindHunks(changes, input.Context, input.IgnoreBlankLines);
  if (hunks.empty()) return false;
  const TByteTable& display = input.Display != nullptr ? *input.Display : kDefaultDisplay;
  PutHeader(out, "--- ", input.One);
  PutHeader(out, "+++ ", input.Two);
  const int64_t context = input.Context;
  const int64_t count1 = input.One.Count;
  TLineCursor lines1{input.One};
  TLineCursor lines2{input.Two};
  for (const THunk& hunk : hunks) {
    const size_t first = hunk.First;
    const size_t last = hunk.Last;
    const TChange& a = changes[first];
    const TChange& z = changes[last];
    const int64_t before = std::min(
        context,
        a.Start1 - (first == 0 ? 0 : changes[first - 1].Start1 + changes[first - 1].Removed));
    const int64_t end1 = z.Start1 + z.Removed;
    const int64_t after = std::min(context, count1 - end1);
    const int64_t from1 = a.Start1 - before;
    const int64_t from2 = a.Start2 - before;
    const int64_t to2 = z.Start2 + z.Added + after;
    std::string header = "@@ -";
    header.append(HunkRange(from1, end1 + after - from1));
    header.append(" +");
    header.append(HunkRange(from2, to2 - from2));
    header.append(" @@");
    PutText(out, header);
    EndTextLine(out);
    int64_t line1 = from1;
    for (size_t k = first; k <= last; ++k) {
      const TChange& change = changes[k];
      for (; line1 < change.Start1; ++line1) PutLine(out, ' ', lines1, line1, display);
      for (int64_t i = 0; i < change.Removed; ++i)
        PutLine(out, '-', lines1, change.Start1 + i, display);
      for (int64_t i = 0; i < change.Added; ++i)
        PutLine(out, '+', lines2, change.Start2 + i, display);
      line1 = change.Start1 + change.Removed;
    }
    for (; line1 < end1 + after; ++line1) PutLine(out, ' ', lines1, line1, display);
  }
  return true;
}
