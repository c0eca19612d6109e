#include "driver/batch.h"

#include <string_view>

#include "compare/equality.h"
#include "driver/progress.h"
#include "linestore/linereader.h"

namespace {

// One of the two files as it is read.
struct TStream {
  TLineReader Reader;
  int64_t Lines = 0;        // lines read so far
  TLineStep Step = lsLine;  // how the last step ended; lsLine while more may follow
};

// Steps over the rest of the file's lines, counting them (and writing the
// spinner steps when a progress line is given).
void SkipRest(TStream& stream, TProgress* progress) {
  while (stream.Step == lsLine) {
    stream.Step = SkipLine(stream.Reader);
    if (stream.Step != lsLine) break;
    ++stream.Lines;
    if (progress != nullptr) ProgressLines(*progress, stream.Lines);
  }
}

// What loading the file would have given, from how its reading ended.
TResult Outcome(TLineStep step) {
  if (step == lsError) return TResult::LdErr;
  if (step == lsNoMem) return TResult::NoMem;
  return TResult::Ok;
}

// Reads the two files side by side while their lines agree; file 1 is open
// and its progress line begun when one is given. The second file is opened
// once the first has shown that it can be read. Gives whether both ended
// together with every pair equal.
bool SideBySide(TStream& one, TStream& two, TProgress* progress1, const std::string& name2,
                const TCompareOptions& options, TResult& file2) {
  bool opened2 = false;
  std::string_view line1, line2;
  for (;;) {
    one.Step = NextLine(one.Reader, line1);
    if (one.Step == lsLine) {
      ++one.Lines;
      if (progress1 != nullptr) ProgressLines(*progress1, one.Lines);
    } else if (one.Step != lsEnd) {
      break;
    }
    if (!opened2) {
      opened2 = true;
      file2 = OpenLines(two.Reader, name2);
      if (file2 != TResult::Ok) break;
    }
    two.Step = NextLine(two.Reader, line2);
    if (two.Step == lsLine) ++two.Lines;
    if (one.Step != lsLine || two.Step != lsLine) break;
    if (WholeTextsDiffer(line1, line2, options)) break;
  }
  return one.Step == lsEnd && two.Step == lsEnd && file2 == TResult::Ok;
}

// The rest of a file, then its whole progress line at once. Gives how its
// reading ended.
TResult FinishQuietly(TStream& stream, const std::string& name) {
  SkipRest(stream, nullptr);
  TProgress progress;
  ProgressStart(progress, name);
  ProgressSteps(progress, stream.Lines);
  ProgressEnd(stream.Step == lsError, stream.Reader.Error);
  CloseLines(stream.Reader);
  return Outcome(stream.Step);
}

}  // namespace

TStreamVerdict StreamVerdict(const std::string& name1, const std::string& name2,
                             const TCompareOptions& options) {
  TStreamVerdict verdict{TResult::Ok, TResult::Ok, false};
  TStream one;
  verdict.File1 = OpenLines(one.Reader, name1);
  if (verdict.File1 != TResult::Ok) return verdict;
  TProgress progress1;
  ProgressStart(progress1, name1);

  TStream two;
  const bool identical = SideBySide(one, two, &progress1, name2, options, verdict.File2);

  // The rest of the first file: its line count and its read errors finish
  // its progress line, and a failure there is the run's first failure.
  SkipRest(one, &progress1);
  ProgressEnd(one.Step == lsError, one.Reader.Error);
  CloseLines(one.Reader);
  verdict.File1 = Outcome(one.Step);
  if (verdict.File1 != TResult::Ok || verdict.File2 != TResult::Ok) {
    if (verdict.File1 != TResult::Ok) verdict.File2 = TResult::Ok;
    CloseLines(two.Reader);  // nothing to close when it was never opened
    return verdict;
  }

  verdict.File2 = FinishQuietly(two, name2);
  verdict.Identical = identical && verdict.File2 == TResult::Ok;
  return verdict;
}

bool StreamIdentical(const std::string& name1, const std::string& name2,
                     const TCompareOptions& options) {
  TStream one;
  if (OpenLines(one.Reader, name1) != TResult::Ok) return false;
  TStream two;
  TResult file2 = TResult::Ok;
  const bool identical = SideBySide(one, two, nullptr, name2, options, file2);
  if (identical) {
    FinishQuietly(one, name1);
    FinishQuietly(two, name2);
  } else {
    CloseLines(one.Reader);
    CloseLines(two.Reader);
  }
  return identical;
}
