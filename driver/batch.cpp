#include "driver/batch.h"

#include <string_view>

#include "compare/equality.h"
#include "driver/progress.h"
#include "linestore/linereader.h"
#include "platform/files.h"

namespace {

// One of the two files as it is read.
struct TStream {
  TLineReader Reader;
  int64_t Lines = 0;        // lines read so far
  TLineStep Step = lsLine;  // how the last step ended; lsLine while more may follow
};

// Steps over the rest of the file's lines, counting them (and writing the
// spinner steps when a progress line is given). Called once the verdict is
// known: a file that is not a regular file (a device, a pipe) is not read
// further, as it may never end (/dev/urandom); a regular file is counted to
// its end for its progress line.
void SkipRest(TStream& stream, TProgress* progress) {
  if (stream.Step == lsLine && !IsRegularFile(stream.Reader.File)) return;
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

}  // namespace

TStreamVerdict StreamVerdict(const std::string& name1, const std::string& name2,
                             const TCompareOptions& options) {
  TStreamVerdict verdict{TResult::Ok, TResult::Ok, false};
  TStream one;
  verdict.File1 = OpenLines(one.Reader, name1);
  if (verdict.File1 != TResult::Ok) return verdict;
  TProgress progress1;
  ProgressStart(progress1, name1);

  // Side by side while the lines agree. The second file is opened once the
  // first has shown that it can be read.
  TStream two;
  bool opened2 = false;
  std::string_view line1, line2;
  for (;;) {
    one.Step = NextLine(one.Reader, line1);
    if (one.Step == lsLine) {
      ++one.Lines;
      ProgressLines(progress1, one.Lines);
    } else if (one.Step != lsEnd) {
      break;
    }
    if (!opened2) {
      opened2 = true;
      verdict.File2 = OpenLines(two.Reader, name2);
      if (verdict.File2 != TResult::Ok) break;
    }
    two.Step = NextLine(two.Reader, line2);
    if (two.Step == lsLine) ++two.Lines;
    if (one.Step != lsLine || two.Step != lsLine) break;
    if (WholeTextsDiffer(line1, line2, options)) break;
  }
  const bool identical = one.Step == lsEnd && two.Step == lsEnd && verdict.File2 == TResult::Ok;

  // The rest of the first file: its line count and its read errors finish
  // its progress line, and a failure there is the run's first failure.
  SkipRest(one, &progress1);
  ProgressEnd(Outcome(one.Step), one.Reader.Error);
  CloseLines(one.Reader);
  verdict.File1 = Outcome(one.Step);
  if (verdict.File1 != TResult::Ok || verdict.File2 != TResult::Ok) {
    if (verdict.File1 != TResult::Ok) verdict.File2 = TResult::Ok;
    CloseLines(two.Reader);  // nothing to close when it was never opened
    return verdict;
  }

  // The rest of the second file, then its whole progress line at once.
  SkipRest(two, nullptr);
  TProgress progress2;
  ProgressStart(progress2, name2);
  ProgressSteps(progress2, two.Lines);
  ProgressEnd(Outcome(two.Step), two.Reader.Error);
  CloseLines(two.Reader);
  verdict.File2 = Outcome(two.Step);
  verdict.Identical = identical && verdict.File2 == TResult::Ok;
  return verdict;
}
