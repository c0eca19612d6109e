#include "driver/reload.h"

#include <utility>

#include "compare/sync.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "platform/files.h"

namespace {

// The row of file 1's line (1-based) in the compared list, or of its last
// line when it has fewer; 0 for line 0 and an empty list.
int32_t RowOfLine(TRecordList& list, int64_t line) {
  if (list.Count == 0 || line <= 0) return 0;
  int64_t seen = 0;
  int32_t row = 0;
  First(list);
  do {
    if (!IsFiller(CurrentLine(list))) {
      row = list.Index;
      if (++seen == line) break;
    }
  } while (Next(list));
  First(list);
  return row;
}

bool StampOf(const std::string& name, TFileStamp& stamp) {
  return name != kStandardInputName && FileStampOf(name, stamp);
}

bool StampChanged(bool had, const TFileStamp& before, const std::string& name) {
  if (!had) return false;
  TFileStamp now;
  return !FileStampOf(name, now) || !(now == before);
}

}  // namespace

TReloaded ReloadPair(TLinePair& lines, const std::string& name1, const std::string& name2,
                     const TCompareOptions& options, uint8_t polarity, int64_t keepLine1) {
  TReloaded reloaded;
  // The new lists first: the shown ones stay whole until both files loaded.
  TLinePair fresh;
  const bool input1 = name1 == kStandardInputName;
  const bool input2 = name2 == kStandardInputName;
  if (!input1) {
    reloaded.Result =
        LoadFile(fresh.File1Lines, name1, nullptr, &reloaded.Utf8File1.emplace(), &reloaded.Error);
    if (reloaded.Result != TResult::Ok) reloaded.Digit = '1';
  }
  if (reloaded.Result == TResult::Ok && !input2) {
    reloaded.Result =
        LoadFile(fresh.File2Lines, name2, nullptr, &reloaded.Utf8File2.emplace(), &reloaded.Error);
    if (reloaded.Result != TResult::Ok) reloaded.Digit = '2';
  }
  // What the loads mapped is copied aside: the editor's next save never
  // waits on this program.
  LetMapsGo();
  WaitFilesLetGo();
  if (reloaded.Result != TResult::Ok) return reloaded;
  // Standard input's lines as read stay, without the fillers of the last
  // comparison.
  if (input1) {
    PrepareForCompare(lines.File1Lines);
  } else {
    std::swap(lines.File1Lines, fresh.File1Lines);
  }
  if (input2) {
    PrepareForCompare(lines.File2Lines);
  } else {
    std::swap(lines.File2Lines, fresh.File2Lines);
  }
  fresh.Release();  // the old lines go
  reloaded.File1Count = lines.File1Lines.Count;
  reloaded.File2Count = lines.File2Lines.Count;
  const TCompareResult compared = polarity
                                      ? CompareFiles(lines.File2Lines, lines.File1Lines, options)
                                      : CompareFiles(lines.File1Lines, lines.File2Lines, options);
  if (compared == TCompareResult::NoMem) {
    reloaded.Result = TResult::NoMem;
    return reloaded;
  }
  reloaded.Identical = compared == TCompareResult::Identical;
  reloaded.TopRow = RowOfLine(lines.File1Lines, keepLine1);
  First(lines.File2Lines);
  return reloaded;
}

TPairStamps StampPair(const std::string& name1, const std::string& name2) {
  TPairStamps stamps;
  stamps.Have1 = StampOf(name1, stamps.Stamp1);
  stamps.Have2 = StampOf(name2, stamps.Stamp2);
  return stamps;
}

bool PairChanged(const TPairStamps& stamps, const std::string& name1, const std::string& name2) {
  return StampChanged(stamps.Have1, stamps.Stamp1, name1) ||
         StampChanged(stamps.Have2, stamps.Stamp2, name2);
}
