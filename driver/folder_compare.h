// The pairs of files of two folders compared on a small pool of threads,
// side by side: each pair read as batch mode reads two files (equal bytes
// settle it at once, else the lines decide), so a pair's verdict is the
// file viewer's and no pair is ever held in memory whole.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compare/options.h"
#include "viewer/folder_list.h"
#include "viewer/folder_rows.h"

// What comparing one pair of files found.
struct TPairVerdict {
  TPairState State = TPairState::psPending;
  std::string Reason;  // for psCannotRead and psNoMemory
};

// Compares two files: identical or differs, cannot read (with the system's
// text) when either cannot be opened or read, not a regular file when either
// is a device. With `bytes` (-x) identical means byte for byte, else the
// file viewer's line verdict under the options.
TPairVerdict ComparePair(const std::string& name1, const std::string& name2,
                         const TCompareOptions& options, uint8_t bytes);

// The threads a pool of `pairs` pairs takes: one a core, at most 16, at
// least 1, never more than the pairs.
size_t PoolThreads(size_t pairs);

// The comparisons of every pending row, running from Start on, and the
// sizes and times of every side the walk left unknown, read on the same
// threads in the order of the rows (the first screen's first).
class TFolderComparer {
 public:
  // The rows must stay where they are while the comparer lives: their
  // paths are read on its threads.
  TFolderComparer(const std::string& folder1, const std::string& folder2,
                  const std::vector<TFolderRow>& rows, const TCompareOptions& options,
                  uint8_t bytes);
  // Starts the threads (once; Poll and Finish start them too). A list
  // that opens at once starts them after its first screen, which then
  // has the machine to itself.
  void Start();
  ~TFolderComparer();
  TFolderComparer(const TFolderComparer&) = delete;
  TFolderComparer& operator=(const TFolderComparer&) = delete;

  // Puts the verdicts (and sizes) that came in into the rows, waiting up
  // to waitMs for one when none has.
  TFolderNews Poll(std::vector<TFolderRow>& rows, int32_t waitMs);

  // Waits for every verdict and puts them all into the rows.
  void Finish(std::vector<TFolderRow>& rows);

 private:
  // A row's work: its unknown sides looked at, its pair compared.
  struct TJob {
    size_t Row;
    uint8_t Look1;    // side 1's size and time to read
    uint8_t Look2;    // side 2's
    uint8_t Compare;  // the pair to compare (it is pending)
  };
  // What a job found.
  struct TJobResult {
    size_t Row;
    uint8_t Compared;
    TPairVerdict Verdict;
    TPairSide Side1;  // the sizes and times read (SizeUnknown 0 once read)
    TPairSide Side2;
  };
  TJobResult Run(const TJob& job) const;
  void Work();

  const std::string& Folder1;
  const std::string& Folder2;
  const std::vector<TFolderRow>& Rows;
  TCompareOptions Options;
  uint8_t Bytes;  // pairs compared as bytes (-x)
  std::vector<TJob> Jobs;
  std::mutex Lock;
  std::condition_variable Arrived;
  size_t Next = 0;                  // the next job to take
  size_t Done = 0;                  // jobs done, their results taken into the rows or not
  size_t Taken = 0;                 // results taken into the rows
  uint8_t Stop = 0;                 // the pool is being ended: no job is taken any more
  std::vector<TJobResult> Results;  // given, not yet taken
  std::vector<std::thread> Threads;
};
