/*
 * Judges two files as raw bytes and, when they differ, may show them in the viewer. RunHex loads
 * both files, settles equal ones with a verdict, and otherwise gives the viewer callbacks that
 * supply the bytes at hand and build line lists on demand. The other two functions serve a run
 * that starts from lines: one samples loaded text for a NUL, the other reads the files as bytes at
 * the first request and keeps them in the caller's holder.
 */
#include "driver/hex_run.h"

#include <algorithm>
#include <cstring>

#include "compare/sync.h"
#include "console/console.h"
#include "driver/banner.h"
#include "driver/color_choice.h"
#include "driver/exit_status.h"
#include "driver/linepair.h"
#include "driver/messages.h"
#include "driver/progress.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "viewer/viewer.h"

namespace {

constexpr size_t kBinaryLook = size_t{64} << 10;

// Meant for results other than Ok: whatever is not NoMem, Ok included, would come out as BadInput.
TExitStatus FailureCode(TResult result) {
  return result == TResult::NoMem ? TExitStatus::NoMemory : TExitStatus::BadInput;
}

// A file's bytes with its progress line.
TResult TakeBytes(const std::string& name, TByteFile& file, uint32_t& error) {
  TProgressLine progress;
  return ReadByteFile(name, file, error, &progress);
}

TExitStatus ViewStatus(TViewEnd end) {
  if (end == TViewEnd::Enter) return TExitStatus::Identical;
  if (end == TViewEnd::NoMem) return TExitStatus::NoMemory;
  return TExitStatus::Differ;
}

}  // namespace

TRunEnd RunHex(const TOptions& options, const std::string& name1, const std::string& name2,
               bool oneFile, const TCodePages& codePages) {
  TByteFile file1;
  TByteFile file2;
  uint32_t error1 = 0;
  uint32_t error2 = 0;
  // File 2 is not read until file 1 has loaded, so a failure of file 1 is the only one reported.
  const TResult result1 = TakeBytes(name1, file1, error1);
  if (result1 != TResult::Ok) {
    ReportFileFailure(result1, '1', name1, error1, options);
    return {FailureCode(result1), true};
  }
  const TResult result2 = TakeBytes(name2, file2, error2);
  if (result2 != TResult::Ok) {
    ReportFileFailure(result2, '2', name2, error2, options);
    return {FailureCode(result2), true};
  }
  ReportOneFile(oneFile);
  const TBytes bytes1 = file1.Bytes();
  const TBytes bytes2 = file2.Bytes();
  if (SameBytes(bytes1, bytes2)) {
    ReportVerdict(name1, name2, "");
    if (!options.Batch) PauseIfWanted(options.Pause);
    return {TExitStatus::Identical, true};
  }
  if (options.Batch || !ConsoleCanView()) {
    ReportVerdict(name1, name2, kWordNot);
    return {TExitStatus::Differ, true};
  }

  TLinePair lines;
  const TCompareOptions compare = options.View.Compare;
  TViewOptions view = options.View;
  std::string colorsFile;
  view.Colors = ViewerColors(options, colorsFile);
  TViewInput shown{
      .File1Lines = lines.File1Lines,
      .File2Lines = lines.File2Lines,
      .File1Name = name1,
      .File2Name = name2,
      .Banner = BannerText(),
      .CodePages = codePages,
      .ColorsFile = colorsFile,
  };
  // These callbacks capture locals of this function by reference, so they may be called only while
  // it runs, as ViewFiles does.
  shown.LoadBytes = [&](TBytes& one, TBytes& two) {
    one = bytes1;
    two = bytes2;
    return true;
  };
  // The lines only when X asks for them: taken from the bytes at hand.
  shown.LoadLines = [&] {
    if (LoadBytes(lines.File1Lines, bytes1.data(), bytes1.size(), TLineRule::Ends) != TResult::Ok ||
        LoadBytes(lines.File2Lines, bytes2.data(), bytes2.size(), TLineRule::Ends) != TResult::Ok) {
      return false;
    }
    // Finding differences is a success here; only running out of memory makes the callback fail.
    return CompareFiles(lines.File1Lines, lines.File2Lines, compare) != TCompareResult::NoMem;
  };
  view.Hex = 1;
  const TViewEnd end = ViewFiles(shown, view);
  if (end == TViewEnd::NoMem) ReportLoadError(TResult::NoMem, "", options.Pause);
  // The lists are emptied before the closing verdict is written, so their memory is free by then;
  // the destructor's second release finds them empty.
  lines.Release();
  if (end == TViewEnd::NotShown) ReportVerdict(name1, name2, kWordNot);
  return {ViewStatus(end), true};
}

bool LinesLookBinary(TRecordList& list) {
  if (list.Count == 0) return false;
  // The scan moves the list's own current position, so it is saved here and put back before
  // returning.
  const TListPos keep = Here(list);
  First(list);
  size_t seen = 0;
  bool binary = false;
  do {
    const TLineEntry& entry = CurrentLine(list);
    // In a do-while, continue goes to the condition, so Next still steps past the filler.
    if (IsFiller(entry)) continue;
    const std::string_view text = WholeLine(entry.Text);
    // The loop runs on only while seen is below kBinaryLook, so the subtraction cannot wrap. A
    // first line of 70000 bytes is searched for 65536, seen becomes 65537 and the scan stops.
    const size_t look = std::min(text.size(), kBinaryLook - seen);
    binary = look > 0 && std::memchr(text.data(), 0, look) != nullptr;
    seen += look + 1;  // and its line end
  } while (!binary && seen < kBinaryLook && Next(list));
  GoTo(list, keep);
  return binary;
}

std::function<bool(TBytes&, TBytes&)> BytesWhenAsked(TLaterBytes& later) {
  return [&later](TBytes& one, TBytes& two) {
    // File1 is set only after both reads succeed, so it stands for the pair: a failed attempt
    // leaves the holder empty and the next request tries again.
    if (!later.File1) {
      for (const std::string* name : {&later.Name1, &later.Name2}) {
        if (*name == kStandardInputName || !IsRegularFile(*name)) return false;
      }
      auto file1 = std::make_unique<TByteFile>();
      auto file2 = std::make_unique<TByteFile>();
      uint32_t error = 0;
      if (ReadByteFile(later.Name1, *file1, error) != TResult::Ok ||
          ReadByteFile(later.Name2, *file2, error) != TResult::Ok) {
        return false;
      }
      // The viewer holds its files as its own from the first key on.
      if (file1->Raw.Map.Bytes != nullptr) LetFileGo(file1->Raw.Map);
      if (file2->Raw.Map.Bytes != nullptr) LetFileGo(file2->Raw.Map);
      later.File1 = std::move(file1);
      later.File2 = std::move(file2);
    }
    one = later.File1->Bytes();
    two = later.File2->Bytes();
    return true;
  };
}
