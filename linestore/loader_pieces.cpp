// Loading a large mapped file in pieces, each on a thread of its own.
#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <thread>

#include "linestore/line_ends.h"
#include "linestore/lines.h"
#include "linestore/loader_state.h"

namespace {

// A large mapped file is split into pieces, each on a thread of its own:
// first each piece's lines are counted, then the list gets that many nodes
// in order (and the progress line its steps), then each piece fills its own
// run of nodes. Each piece starts right after a line end and on a byte that
// is none, so no line and no line end's pair is cut between two pieces.
constexpr unsigned kMostPieces = 4;
std::atomic<size_t> leastPiece{8 * 1024 * 1024};

struct TPieces {
  unsigned Count = 0;
  size_t Start[kMostPieces + 1] = {};  // Data positions; Start[Count] is the end
};

TPieces CutIntoPieces(const TLoad& load) {
  TPieces pieces;
  const size_t size = load.Capacity - 1;
  const size_t least = std::max<size_t>(leastPiece.load(), 1);
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
  const auto wanted = static_cast<unsigned>(
      std::min<size_t>({kMostPieces, threads, std::max<size_t>(size / least, 1)}));
  pieces.Start[pieces.Count++] = 1;
  for (unsigned k = 1; k < wanted; ++k) {
    size_t at = std::max(1 + size / wanted * k, pieces.Start[pieces.Count - 1] + 1);
    while (at < load.Capacity && !(IsLineEnd(load.Data[at - 1]) && !IsLineEnd(load.Data[at]))) {
      ++at;
    }
    if (at < load.Capacity) pieces.Start[pieces.Count++] = at;
  }
  pieces.Start[pieces.Count] = load.Capacity;
  return pieces;
}

// The lines of a piece, counted as TakeLines takes them, without stopping
// at each line.
int64_t CountPieceLines(const TLoad& piece) {
  TLineCounter counter;
  CountLines(counter, piece.Data + piece.LineStart, piece.End - piece.LineStart);
  return CountedLines(counter);
}

// Runs work(k) for every piece, piece 0 on this thread, the others on
// threads of their own where threads can be had.
template <typename TWork>
void ForEachPiece(unsigned count, const TWork& work) {
  std::thread threads[kMostPieces];
  for (unsigned k = 1; k < count; ++k) {
    try {
      threads[k] = std::thread([&work, k] { work(k); });
    } catch (const std::exception&) {
      work(k);
    }
  }
  work(0);
  for (unsigned k = 1; k < count; ++k) {
    if (threads[k].joinable()) threads[k].join();
  }
}

// A load over one piece of a mapped file, filling set-aside nodes.
void StartPiece(TLoad& piece, const TLoad& whole, const TPieces& pieces, unsigned k) {
  piece.Data = whole.Data;
  piece.Capacity = whole.Capacity;
  piece.ReadFrom = whole.ReadFrom;
  piece.ReadTo = whole.ReadTo;
  piece.LineStart = piece.Scan = piece.Utf8Done = pieces.Start[k];
  piece.End = pieces.Start[k + 1];
  piece.Store = TStore::Fill;
}

}  // namespace

bool TakeInPieces(TLoad& load, TResult& result) {
  const TPieces pieces = CutIntoPieces(load);
  if (pieces.Count < 2) return false;
  int64_t counts[kMostPieces] = {};
  ForEachPiece(pieces.Count, [&](unsigned k) {
    TLoad piece{load.List, nullptr, {}};
    StartPiece(piece, load, pieces, k);
    counts[k] = CountPieceLines(piece);
  });
  int64_t total = 0;
  for (unsigned k = 0; k < pieces.Count; ++k) total += counts[k];
  if (total == 0 || total >= INT32_MAX) return false;
  // The nodes, in order, set aside at once; each piece fills its own run.
  // The runs alone on their cache lines: every piece's filler reads them
  // at every line, and a line shared with what the piece on this thread
  // writes at every line made every other piece wait at each read.
  struct alignas(64) TAlone {
    TNodeRuns Runs;
  } alone;
  TNodeRuns& runs = alone.Runs;
  try {
    if (!AppendUnfilled(load.List, static_cast<int32_t>(total), runs)) {
      result = TResult::NoMem;
      return true;
    }
  } catch (const std::bad_alloc&) {
    result = TResult::NoMem;
    return true;
  }
  if (load.Progress != nullptr) {
    for (int64_t lines = kLinesPerReport; lines <= total; lines += kLinesPerReport) {
      load.Progress->LinesRead(static_cast<int32_t>(lines));
    }
  }
  int64_t firsts[kMostPieces] = {};
  for (unsigned k = 1; k < pieces.Count; ++k) firsts[k] = firsts[k - 1] + counts[k - 1];
  void* owned[kMostPieces] = {};
  TUtf8Scan utf8[kMostPieces] = {};
  bool filled[kMostPieces] = {};
  TLineEndsSeen ends[kMostPieces] = {};
  ForEachPiece(pieces.Count, [&](unsigned k) {
    TNodeFiller filler(runs, firsts[k]);
    TLoad piece{load.List, nullptr, {}};
    StartPiece(piece, load, pieces, k);
    piece.OwnedAt = &owned[k];
    piece.Fill = &filler;
    piece.Room = counts[k];
    filled[k] = TakeLines(piece, true) && piece.Lines == counts[k];
    // Nodes a piece that ran out of memory did not fill still get their
    // links, holding no line (fillers), so the list can be walked and
    // released.
    const TLineEntry none{lmFiller, nullptr};
    for (; piece.Lines < piece.Room; ++piece.Lines) filler.Put(&none, sizeof(none));
    utf8[k] = piece.Utf8;
    ends[k] = piece.Ends;
  });
  FinishUnfilled(load.List, runs);
  result = TResult::Ok;
  for (unsigned k = 0; k < pieces.Count; ++k) {
    // The piece's blocks join the list's.
    while (owned[k] != nullptr) {
      auto* block = static_cast<TOwnedBlock*>(owned[k]);
      owned[k] = block->Next;
      block->Next = static_cast<TOwnedBlock*>(load.List.Owned);
      load.List.Owned = block;
    }
    load.Utf8.Valid = load.Utf8.Valid && utf8[k].Valid;
    load.Utf8.Multibyte = load.Utf8.Multibyte || utf8[k].Multibyte;
    load.Ends.Returns |= ends[k].Returns;
    load.Ends.OddReturns |= ends[k].OddReturns;
    if (!filled[k]) result = TResult::NoMem;
  }
  return true;
}

void SetLoadPiece(size_t bytes) { leastPiece = bytes; }
