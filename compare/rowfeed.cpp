/*
 * Runs a comparison on a second thread and hands its final rows to a reader in batches. Start
 * copies the lists into Work1 and Work2 and empties the caller's; the thread publishes through
 * Final under Lock, and Take, WaitFor or WaitFirstScreen copy the published heads, last nodes and
 * count into the views. Changed serves both directions: new rows or the end wake the reader, a
 * raised Wanted or a stop wakes the comparison. GiveBack joins the thread and restores the full
 * lists, after which Start may be called again.
 */
#include "compare/rowfeed.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

#include "linestore/lines.h"

// Destroying a std::thread that is still joinable ends the program, so the thread is joined first.
TRowFeed::~TRowFeed() { Stop(); }

bool TRowFeed::Start(TRecordList& list1, TRecordList& list2, const TCompareOptions& options,
                     const TFeedWays& ways, const TFeedStreams& streams) {
  Streams[0] = streams.File1;
  Streams[1] = streams.File2;
  Work1 = list1;
  Work2 = list2;
  // Nothing of an earlier comparison stays (its thread was waited for).
  StopFlag = 0;
  Head1 = Head2 = Last1 = Last2 = nullptr;
  Rows = 0;
  Lines = 0;
  Wanted = 0;
  Done = 0;
  Ended = TCompareResult::Differ;
  FirstDiffer = -1;
  LinesTaken = 0;
  Options = options;
  Options.Stop = TStopCheck{StopAsked, this};
  Ways = ways;
  Step = ways.Step;
  // Widened before adding, as two int32_t counts can overflow their sum.
  TotalLines = int64_t{list1.Count} + list2.Count;
  try {
    // Starts after the state above is set, since Run reads it at once. Shown1 is still null here,
    // so a failure leaves Running() false.
    Thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  // The views: no rows yet. Their pools and blocks are the comparison's
  // until it gives them back.
  Shown1 = &list1;
  Shown2 = &list2;
  for (TRecordList* shown : {Shown1, Shown2}) {
    shown->Head = shown->Current = shown->Tail = nullptr;
    shown->Count = 0;
    shown->Index = -1;
  }
  return true;
}

void TRowFeed::Run() {
  TCompareResult result;
  try {
    const bool growing = Streams[0] != nullptr || Streams[1] != nullptr;
    result = CompareFiles(Work1, Work2, Options, nullptr, TSearchMethod::Chosen, this,
                          growing ? this : nullptr);
  } catch (const std::bad_alloc&) {
    result = TCompareResult::NoMem;
  }
  // A comparison stopped by its loads, not by the reader: how they failed.
  for (int side = 0; side < 2 && result == TCompareResult::Stopped && StopFlag.load() == 0;
       side++) {
    if (Streams[side] == nullptr || Streams[side]->Result() == TResult::Ok) continue;
    FailedFile = side + 1;
    FailedResult = Streams[side]->Result();
    FailedError = Streams[side]->Error();
    if (FailedResult == TResult::NoMem) result = TCompareResult::NoMem;
    break;
  }
  // Ended is written before Done under the same lock, so a reader that sees Done also sees the
  // result.
  std::lock_guard<std::mutex> hold(Lock);
  Ended = result;
  Done = 1;
  Changed.notify_all();
}

bool TRowFeed::Grow(int side, TRecordList& list, int64_t rows) {
  return Streams[side] == nullptr || Streams[side]->Grow(list, rows);
}

bool TRowFeed::Whole(int side) const { return Streams[side] == nullptr || Streams[side]->Whole(); }

bool TRowFeed::StopAsked(void* context) {
  return static_cast<TRowFeed*>(context)->StopFlag.load() != 0;
}

bool TRowFeed::Final(const TRecordList& a, const TRecordList& b, int32_t rows, TNode* lastA,
                     TNode* lastB) {
  std::unique_lock<std::mutex> hold(Lock);
  // With Rows at 4096 and `rows` at 8192, the loop visits rows 4096 to 8191, so no row is counted
  // twice.
  if (rows > Rows) {
    // The rows new since the last publication are final now: they are
    // walked here, on the comparison's own thread, for what the reader
    // asks of them.
    TNode* nodeA = Rows == 0 ? a.Head : static_cast<TNode*>(Last1->Next);
    TNode* nodeB = Rows == 0 ? b.Head : static_cast<TNode*>(Last2->Next);
    for (int32_t row = Rows; row < rows; row++) {
      const TLineEntry& entryA = EntryOf(nodeA);
      const TLineEntry& entryB = EntryOf(nodeB);
      if (FirstDiffer < 0 && entryA.Mark != lmSame) FirstDiffer = row;
      Lines += (IsFiller(entryA) ? 0 : 1) + (IsFiller(entryB) ? 0 : 1);
      // A filler has no text in the file, so the offset stays at the last real line.
      if (Streams[0] != nullptr && !IsFiller(entryA)) {
        Bytes[0] = Streams[0]->OffsetOf(TLineText(entryA.Text).Chars);
      }
      if (Streams[1] != nullptr && !IsFiller(entryB)) {
        Bytes[1] = Streams[1]->OffsetOf(TLineText(entryB.Text).Chars);
      }
      nodeA = nodeA->Next;
      nodeB = nodeB->Next;
    }
    Head1 = a.Head;
    Head2 = b.Head;
    Last1 = lastA;
    Last2 = lastB;
    Rows = rows;
    Changed.notify_all();
  }
  // The last publication returns without waiting, so neither OnDemand nor HoldAt can hold back the
  // end.
  const bool whole = rows == a.Count && rows == b.Count;
  if (whole) return true;
  // Slowed on purpose (tests): the next rows wait until they are wanted.
  while (StopFlag.load() == 0 &&
         ((Ways.OnDemand && Wanted <= Rows) || (Ways.HoldAt >= 0 && Rows >= Ways.HoldAt))) {
    // Waiting releases Lock, which lets the reader take rows or raise Wanted meanwhile.
    Changed.wait(hold);
  }
  return StopFlag.load() == 0;
}

// The caller holds Lock. Current is set on the first rows taken and then left alone, so the
// reader's place survives later takes.
void TRowFeed::TakeLocked() {
  if (Rows == 0) return;
  for (int side = 0; side < 2; side++) {
    TRecordList& shown = side == 0 ? *Shown1 : *Shown2;
    shown.Head = side == 0 ? Head1 : Head2;
    shown.Tail = side == 0 ? Last1 : Last2;
    shown.Count = Rows;
    if (shown.Current == nullptr) {
      shown.Current = shown.Head;
      shown.Index = 0;
    }
  }
  LinesTaken = Lines;
  BytesTaken = Bytes[0] + Bytes[1];
}

// Call it without Lock: Run needs Lock to finish, and the join would wait forever. After the join,
// Work1, Work2 and Ended can be read unlocked.
void TRowFeed::GiveBack() {
  if (Thread.joinable()) Thread.join();
  for (int side = 0; side < 2; side++) {
    TRecordList& shown = side == 0 ? *Shown1 : *Shown2;
    const TRecordList& work = side == 0 ? Work1 : Work2;
    // Read before the assignment below overwrites the view's current row.
    const TListPos keep = Here(shown);
    shown = work;
    shown.Tail = nullptr;
    if (keep.Node != nullptr && Ended != TCompareResult::Stopped) {
      GoTo(shown, keep);
    } else {
      First(shown);
    }
  }
  LinesTaken = TotalLines;
  Shown1 = Shown2 = nullptr;
}

bool TRowFeed::Take() {
  if (!Running()) return true;
  {
    std::lock_guard<std::mutex> hold(Lock);
    if (!Done) {
      TakeLocked();
      return false;
    }
  }
  GiveBack();
  return true;
}

bool TRowFeed::WaitFor(int64_t rows, int32_t ms) {
  if (!Running()) return true;
  {
    std::unique_lock<std::mutex> hold(Lock);
    // Wanted is raised, never lowered, so a smaller request cannot cancel a larger one.
    if (rows > Wanted) {
      Wanted = rows;
      Changed.notify_all();
    }
    Changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return Done || Rows >= rows; });
  }
  const bool whole = Take();
  return whole || Shown1->Count >= rows;
}

void TRowFeed::WaitFirstScreen(int32_t rows) {
  if (!Running()) return;
  {
    std::unique_lock<std::mutex> hold(Lock);
    // With the first difference at row 100 and `rows` 40, 140 published rows are enough.
    auto enough = [&] { return Done || (FirstDiffer >= 0 && Rows >= int64_t{FirstDiffer} + rows); };
    if (!enough()) {
      Wanted = std::max<int64_t>(Wanted, int64_t{Rows} + rows);
      Changed.notify_all();
    }
    while (!enough()) {
      Changed.wait(hold);
      // On demand, the rows are wanted until the first screen is there.
      if (FirstDiffer >= 0) {
        Wanted = std::max<int64_t>(Wanted, int64_t{FirstDiffer} + rows);
      } else {
        Wanted = std::max<int64_t>(Wanted, int64_t{Rows} + rows);
      }
      Changed.notify_all();
    }
  }
  Take();
}

TStreamSeen TRowFeed::Seen(int file) const {
  const TLineStream* stream = Streams[file == 1 ? 0 : 1];
  if (stream != nullptr) return stream->Seen();
  TStreamSeen whole;
  whole.Whole = 1;
  return whole;
}

void TRowFeed::Stop() {
  if (!Running()) return;
  // Set before the streams stop, so that Run does not report their ending as a failed load.
  StopFlag = 1;
  // A comparison waiting for lines is woken: they will not come.
  for (TLineStream* stream : Streams) {
    if (stream != nullptr) stream->Stop();
  }
  {
    // Taking Lock keeps this wake-up from falling between Final's check of StopFlag and its wait,
    // where it would be lost.
    std::lock_guard<std::mutex> hold(Lock);
    Changed.notify_all();
  }
  GiveBack();
}

int32_t TRowFeed::Percent() const {
  if (Running() && (Streams[0] != nullptr || Streams[1] != nullptr)) {
    int64_t size = 0;
    for (const TLineStream* stream : Streams) size += stream != nullptr ? stream->Seen().Size : 0;
    if (size <= 0) return 0;
    // Capped at 99 while running: 300 of 1000 bytes gives 30, and 100 is left for lists given
    // back.
    return static_cast<int32_t>(std::min<int64_t>(BytesTaken * 100 / size, 99));
  }
  if (TotalLines <= 0) return 100;
  return static_cast<int32_t>(LinesTaken * 100 / TotalLines);
}
