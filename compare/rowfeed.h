// The comparison on a thread of its own, its rows shown as they become
// final. While it runs, the two lists handed to it are views of the rows
// final so far: their head, their count and their last row (Tail) grow when
// the reader takes what was published, and nothing else of them may be used
// (no node taken or given back). Once the comparison has ended, taking the
// rows gives the lists back whole, as CompareFiles leaves them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "compare/options.h"
#include "compare/sync.h"
#include "linestore/line_stream.h"
#include "linestore/records.h"

// How the rows come. The program runs with the defaults; tests change them.
struct TFeedWays {
  int32_t Step = 4096;   // lines of the first file between two publications
  uint8_t OnDemand = 0;  // 1: a publication waits until the reader wants more rows
  int32_t HoldAt = -1;   // >= 0: no publication beyond this many rows (the reader waits)
};

// The files of the lists, when they are still loading while the comparison
// runs (nullptr: that list is whole).
struct TFeedStreams {
  TLineStream* File1 = nullptr;
  TLineStream* File2 = nullptr;
};

class TRowFeed : private TRowsOut, private TLinesIn {
 public:
  TRowFeed() = default;
  ~TRowFeed() override;
  TRowFeed(const TRowFeed&) = delete;
  TRowFeed& operator=(const TRowFeed&) = delete;

  // Starts comparing list1 with list2 (both freshly loaded, growing from
  // `streams` on the comparison's thread, or prepared for a comparison
  // again once an earlier one was given back) on a thread; the lists become
  // empty views. False, with the lists untouched, when no thread can be had.
  bool Start(TRecordList& list1, TRecordList& list2, const TCompareOptions& options,
             const TFeedWays& ways, const TFeedStreams& streams = {});

  // How the rows of the last Start came (the next one comes so too).
  const TFeedWays& RowWays() const { return Ways; }

  // Whether Start took the lists and has not given them back yet.
  bool Running() const { return Shown1 != nullptr; }

  // Whether the lists grow from files still loading.
  bool Loads() const { return Streams[0] != nullptr || Streams[1] != nullptr; }

  // Takes what was published into the views, keeping their current rows;
  // once the comparison has ended, waits for its thread and gives the lists
  // back whole. True when they are whole.
  bool Take();

  // Waits up to `ms` milliseconds for rows (at least `rows` of them, or the
  // end), then takes them; true when enough rows (or the whole) are there.
  bool WaitFor(int64_t rows, int32_t ms);

  // Waits without a limit for the first difference and the `rows` rows from
  // it, or for the end; then takes them.
  void WaitFirstScreen(int32_t rows);

  // Stops the comparison (if it runs), waits for its thread and gives the
  // lists back (only fit to be released if it was stopped).
  void Stop();

  // Known once the comparison has ended (Take gave true): how it ended.
  TCompareResult Result() const { return Ended; }

  // The first row that differs among those published; -1 while none does.
  int32_t FirstDifference() const { return FirstDiffer; }

  // How far the comparison has come: the share of both files' lines (of
  // their bytes, while they load) passed that the rows taken hold, in
  // percent (0..100).
  int32_t Percent() const;

  // What the lines of file 1 or 2 loaded so far show (a whole list's: only
  // Whole is set).
  TStreamSeen Seen(int file) const;

  // Loading failed while the comparison ran (it then ended Stopped, or NoMem
  // when memory ran out): the file (1 or 2), 0 while none did; how, and the
  // system's number for a failed read.
  int32_t LoadFailed() const { return FailedFile; }
  TResult LoadResult() const { return FailedResult; }
  uint32_t LoadError() const { return FailedError; }

 private:
  bool Final(const TRecordList& a, const TRecordList& b, int32_t rows, TNode* lastA,
             TNode* lastB) override;
  bool Grow(int side, TRecordList& list, int64_t rows) override;
  bool Whole(int side) const override;
  void Run();
  void TakeLocked();
  void GiveBack();
  static bool StopAsked(void* context);

  TRecordList* Shown1 = nullptr;  // the views, the reader's
  TRecordList* Shown2 = nullptr;
  TRecordList Work1;  // the lists as the comparison has them
  TRecordList Work2;
  TCompareOptions Options;
  TFeedWays Ways;
  TLineStream* Streams[2] = {nullptr, nullptr};
  int64_t TotalLines = 0;  // of both files
  int32_t FailedFile = 0;  // set on the comparison's thread before Done
  TResult FailedResult = TResult::Ok;
  uint32_t FailedError = 0;
  std::thread Thread;
  std::atomic<uint8_t> StopFlag{0};

  std::mutex Lock;  // guards what follows
  std::condition_variable Changed;
  TNode* Head1 = nullptr;  // the published rows: heads, last nodes, count
  TNode* Head2 = nullptr;
  TNode* Last1 = nullptr;
  TNode* Last2 = nullptr;
  int32_t Rows = 0;
  int64_t Lines = 0;   // real lines of both files in the published rows
  int64_t Wanted = 0;  // rows the reader waits for
  uint8_t Done = 0;    // the comparison has ended
  TCompareResult Ended = TCompareResult::Differ;
  int32_t FirstDiffer = -1;
  int64_t LinesTaken = 0;  // Lines as last taken
  // While the files load: where the last lines of the published rows lie
  // in them, and those bytes as last taken.
  int64_t Bytes[2] = {0, 0};
  int64_t BytesTaken = 0;
};
