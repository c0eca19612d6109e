#include "driver/batch.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "compare/equality.h"
#include "driver/progress.h"
#include "linestore/heap.h"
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

// Reads the two files side by side while their lines agree; file 1 is open
// and its progress line begun when one is given. The second file, unless
// open already, is opened once the first has shown that it can be read.
// Gives whether both ended together with every pair equal.
bool SideBySide(TStream& one, TStream& two, TProgress* progress1, const std::string& name2,
                const TCompareOptions& options, TResult& file2) {
  bool opened2 = two.Reader.Block != nullptr;  // the caller may have started it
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
  ProgressEnd(Outcome(stream.Step), stream.Reader.Error);
  CloseLines(stream.Reader);
  return Outcome(stream.Step);
}

}  // namespace

TStreamVerdict StreamVerdict(const std::string& name1, const std::string& name2,
                             const TCompareOptions& options) {
  TStreamVerdict verdict{TResult::Ok, TResult::Ok, false};
  TStream one;
  verdict.File1 = OpenLines(one.Reader, name1);
  if (verdict.File1 != TResult::Ok) {
    verdict.Error1 = one.Reader.Error;
    return verdict;
  }
  TProgress progress1;
  ProgressStart(progress1, name1);

  TStream two;
  const bool identical = SideBySide(one, two, &progress1, name2, options, verdict.File2);

  // The rest of the first file: its line count and its read errors finish
  // its progress line, and a failure there is the run's first failure.
  SkipRest(one, &progress1);
  ProgressEnd(Outcome(one.Step), one.Reader.Error);
  CloseLines(one.Reader);
  verdict.File1 = Outcome(one.Step);
  verdict.Error1 = one.Reader.Error;
  verdict.Error2 = two.Reader.Error;
  if (verdict.File1 != TResult::Ok || verdict.File2 != TResult::Ok) {
    if (verdict.File1 != TResult::Ok) verdict.File2 = TResult::Ok;
    CloseLines(two.Reader);  // nothing to close when it was never opened
    return verdict;
  }

  verdict.File2 = FinishQuietly(two, name2);
  verdict.Error2 = two.Reader.Error;
  verdict.Identical = identical && verdict.File2 == TResult::Ok;
  return verdict;
}

namespace {

constexpr size_t kPage = 4096;

// Reads up to `size` bytes, as many as the file gives before its end; -1
// when a read fails.
int64_t ReadFull(TFile& file, uint8_t* buffer, size_t size) {
  size_t got = 0;
  uint32_t error = 0;
  while (got < size) {
    const int64_t read = ReadBlock(file, buffer + got, size - got, error);
    if (read < 0) return -1;
    if (read == 0) break;
    got += static_cast<size_t>(read);
  }
  return static_cast<int64_t>(got);
}

// Compares the bytes of two open files piece by piece from their
// beginnings, counting their lines. True when they hold the same bytes
// (byte-equal files are identical under every option), with their count of
// lines in agreed.Lines. False on the first difference or failure of any
// kind: then `agreed` is the last line start before the first byte that
// differs (or before the piece whose read failed); up to it both files hold
// the same lines, whatever the bytes after it.
bool SameBytes(TFile& one, TFile& two, TLineStart& agreed) {
  // The pieces start on page boundaries, where the system copies fastest.
  auto* block = static_cast<uint8_t*>(HeapAlloc(2 * kSamePiece + kPage));
  if (block == nullptr) return false;
  uint8_t* buffers = block + (kPage - reinterpret_cast<uintptr_t>(block) % kPage) % kPage;
  TLineCounter counter;
  bool same = true;
  for (;;) {
    const int64_t got1 = ReadFull(one, buffers, kSamePiece);
    const int64_t got2 = ReadFull(two, buffers + kSamePiece, kSamePiece);
    if (got1 < 0 || got2 < 0) {
      same = false;
      break;
    }
    same =
        got1 == got2 && std::memcmp(buffers, buffers + kSamePiece, static_cast<size_t>(got1)) == 0;
    const size_t common = static_cast<size_t>(std::min(got1, got2));
    // The lines of what both pieces share, up to the first byte that differs.
    const size_t shared =
        same ? common
             : static_cast<size_t>(
                   std::mismatch(buffers, buffers + common, buffers + kSamePiece).first - buffers);
    CountLines(counter, buffers, shared);
    if (!same || got1 == 0) break;
  }
  HeapFree(block, 2 * kSamePiece + kPage);
  agreed = counter.Start;
  if (same) agreed.Lines = CountedLines(counter);
  return same;
}

// Both progress lines of two files read whole without a failure.
void ShowWholeProgress(const std::string& name, int64_t lines) {
  TProgress progress;
  ProgressStart(progress, name);
  ProgressSteps(progress, lines);
  ProgressEnd(TResult::Ok, 0);
}

}  // namespace

TSameLines StreamSameLines(const std::string& name1, const std::string& name2,
                           const TCompareOptions& options) {
  TSameLines result;
  TFile file1, file2;
  uint32_t error = 0;
  if (OpenFile(name1, file1, error) != TOpenResult::Opened) return {false, TResult::LdErr, error};
  if (OpenFile(name2, file2, error) != TOpenResult::Opened) {
    CloseFile(file1);
    return {false, TResult::LdErr, error};
  }
  TLineStart agreed;
  if (SameBytes(file1, file2, agreed)) {
    CloseFile(file1);
    CloseFile(file2);
    return {true, TResult::Ok, 0, agreed.Lines};
  }
  // The lines before the agreed start are the same bytes in both files:
  // the comparison line by line goes on from there. A read that failed
  // among the bytes fails again there, and is told.
  TStream one, two;
  if (StartLines(one.Reader, file1, agreed) != TResult::Ok) {
    result = {false, TResult::LdErr, one.Reader.Error};
  } else if (StartLines(two.Reader, file2, agreed) != TResult::Ok) {
    result = {false, TResult::LdErr, two.Reader.Error};
  } else {
    one.Lines = two.Lines = agreed.Lines;
    TResult file2Read = TResult::Ok;
    result.Same = SideBySide(one, two, nullptr, name2, options, file2Read);
    for (const TStream* stream : {&one, &two}) {
      if (result.Read == TResult::Ok && Outcome(stream->Step) != TResult::Ok) {
        result.Read = Outcome(stream->Step);
        result.Error = stream->Reader.Error;
      }
    }
    result.Lines = one.Lines;
  }
  CloseFile(file2);  // when it was never handed over
  CloseLines(one.Reader);
  CloseLines(two.Reader);
  return result;
}

bool StreamIdentical(const std::string& name1, const std::string& name2,
                     const TCompareOptions& options) {
  const TSameLines read = StreamSameLines(name1, name2, options);
  if (!read.Same) return false;
  ShowWholeProgress(name1, read.Lines);
  ShowWholeProgress(name2, read.Lines);
  return true;
}
