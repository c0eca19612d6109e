// ltw-phases file1 file2: where the time of loading and comparing a pair
// goes, for bench/load_bench.py --breakdown. Each phase is timed on its own,
// one file after the other, and printed as name=milliseconds:
//   read     reading both files' bytes, nothing else
//   split    reading and splitting them into lines (the line reader, as
//            batch mode and the side-by-side read do), less the reading
//   entries  loading both into line lists (LoadFile), less reading and
//            splitting: the entries, their nodes and the text blocks
//   compare  the comparison of the two loaded lists (CompareFiles)
//   free     releasing both lists
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "compare/options.h"
#include "compare/sync.h"
#include "linestore/heap.h"
#include "linestore/linereader.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "platform/files.h"

namespace {

using TClock = std::chrono::steady_clock;

double Since(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

void ReadBytes(const std::string& name) {
  TFile file;
  uint32_t error = 0;
  if (OpenFile(name, file, error) != TOpenResult::Opened) return;
  // A page-aligned piece, as the loader reads into.
  std::vector<char> buffer(1024 * 1024 + 4096);
  char* piece = buffer.data() + (4096 - reinterpret_cast<uintptr_t>(buffer.data()) % 4096) % 4096;
  while (ReadBlock(file, piece, 1024 * 1024, error) > 0) {
  }
  CloseFile(file);
}

void SplitLines(const std::string& name) {
  TLineReader reader;
  if (OpenLines(reader, name) != TResult::Ok) return;
  while (SkipLine(reader) == lsLine) {
  }
  CloseLines(reader);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ltw-phases file1 file2\n");
    return 2;
  }
  const std::string one = argv[1];
  const std::string two = argv[2];
  auto start = TClock::now();
  ReadBytes(one);
  ReadBytes(two);
  const double read = Since(start);
  start = TClock::now();
  SplitLines(one);
  SplitLines(two);
  const double split = Since(start) - read;
  TRecordList list1, list2;
  Init(list1, sizeof(TLineEntry));
  Init(list2, sizeof(TLineEntry));
  start = TClock::now();
  if (LoadFile(list1, one) != TResult::Ok || LoadFile(list2, two) != TResult::Ok) {
    std::fprintf(stderr, "ltw-phases: cannot load the files\n");
    return 2;
  }
  const double entries = Since(start) - read - split;
  start = TClock::now();
  TCompareOptions options;
  CompareFiles(list1, list2, options);
  const double compare = Since(start);
  start = TClock::now();
  FreeLines(list1);
  FreeLines(list2);
  const double released = Since(start);
  std::printf("read=%.1f split=%.1f entries=%.1f compare=%.1f free=%.1f\n", read, split, entries,
              compare, released);
  return 0;
}
