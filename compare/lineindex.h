// The index of one comparison, for the search ahead. Each line's equality
// form is found at most once, when the comparison first needs it, and kept
// with a hash of it. B's lines in reach of the search are chained by the
// key of the run of MatchCount forms that starts at them, so that the search
// asks for the rows of B where A's line and the lines after it could stand
// level, in row order, instead of looking at every row of its window. The
// chains hold only the lines from the search's start to its reach: their
// table is as large as the window, not as the file. They are taken on to
// the reach only when the lines already in them hold no candidate (or no
// further one), so that a search found near goes no further.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compare/options.h"
#include "linestore/records.h"

// At most this many candidates are confirmed (or refused) in one search
// ahead; a search that reaches it gives up as if it had found none. Runs of
// MatchCount lines are keyed by a hash, so a candidate is refused only when
// two different runs share a key: the cap bounds the work of that unlikely
// case and of the last lines of A, which are looked for line by line.
constexpr int32_t kMaxCandidates = 10000;

// One list's lines from the index's first row on; line l is the l-th of
// them, whatever fillers the comparison puts between them. Lines are hashed
// in order, from a frontier that skips the lines the walk has left behind.
// A run of lines [From, To) of a side whose hashes the index holds.
struct TKnownRun {
  int32_t From, To;
};

struct TIndexSide {
  int32_t Count = 0;
  int32_t Hashed = 0;              // lines below this one have their hash (those still needed)
  int32_t Stretch = 0;             // lines Stretch..Hashed - 1 are hashed without a gap
  TNode* Frontier = nullptr;       // the node of line Hashed
  uint32_t* Hash = nullptr;        // hash of each line's equality form
  const uint8_t** Form = nullptr;  // each line's form (length, bytes), when forms are not the texts
  TNode** Node = nullptr;          // each line's node (B only)
  // The lines hashed, as runs in order (the frontier's jumps leave gaps),
  // so that the second alignment takes their hashes instead of hashing
  // them again. RunsLost: memory ran out for a run, and none is told.
  TKnownRun* Runs = nullptr;
  size_t RunCount = 0;
  size_t RunRoom = 0;
  bool RunsLost = false;
};

struct TFormChunk;

struct TLineIndex {
  TLineIndex() = default;
  TLineIndex(const TLineIndex&) = delete;
  TLineIndex& operator=(const TLineIndex&) = delete;
  ~TLineIndex();

  bool Built = false;
  bool NoMem = false;  // memory ran out on the way; the comparison must stop
  const TCompareOptions* Options = nullptr;
  TIndexSide A;
  TIndexSide B;
  // B's chains: lines Low..Reach-1 are in them (those with a whole run).
  // Each chain is a ring: NextSame of a line is the next line whose run has
  // the same key, and that of the chain's last line is its first line not
  // yet passed, so that a slot holds only the last.
  int32_t* NextSame = nullptr;
  int32_t Low = 0;
  int32_t Reach = 0;
  struct TSlot {
    uint32_t Key;
    int32_t Tail;  // the chain's last line; -1 when every line was passed, -2 an empty slot
  };
  TSlot* Slots = nullptr;
  size_t SlotCount = 0;  // a power of two
  size_t SlotsUsed = 0;
  // One bit for each key hash value of the chained runs, so that most
  // searches for a run that B does not have end without reaching the slots.
  uint64_t* Filter = nullptr;
  size_t FilterBits = 0;  // a power of two
  // The search under way: its start and reach, as FirstCandidate took
  // them. The chains are taken that far only when the lines already in them
  // hold no candidate (or no further one).
  int32_t SearchAfter = 0;
  TNode* SearchNode = nullptr;
  int64_t SearchReach = 0;
  // For A's last lines, which have no whole run: the first line of B after
  // the last search's start where the rest of A could stand (B.Count: none).
  int32_t TailFound[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  TFormChunk* Chunks = nullptr;
};

// The hash kept for a line's equality form. Different forms may share one
// (the index then confirms with the forms themselves).
uint32_t FormHash(std::string_view form);

// The first run of hashed lines of the side that ends after `line`, or
// {Count, Count} when there is none.
TKnownRun KnownRunAfter(const TIndexSide& side, int32_t line);

// Prepares the index for A's lines from firstA on and B's from firstB on,
// to the ends of the lists. False, with nothing held, when memory runs out.
bool BuildIndex(TLineIndex& index, TNode* firstA, int32_t countA, TNode* firstB, int32_t countB,
                const TCompareOptions& options);

// True when line lineA of A (at nodeA) and line lineB of B (at nodeB)
// differ under the options: their hashes differ, or else their forms do.
// Lines before lineA and lineB are never asked for again.
bool IndexedLinesDiffer(TLineIndex& index, int32_t lineA, TNode* nodeA, int32_t lineB,
                        TNode* nodeB);

// The first line of B after line `after` (at nodeB) and at most `reach`
// lines after it where line lineA of A (at nodeA) and the lines after it
// could stand level (a candidate for RunMatches), or -1. The calls of one
// comparison must come with `after` never decreasing.
int32_t FirstCandidate(TLineIndex& index, int32_t lineA, TNode* nodeA, int32_t after, TNode* nodeB,
                       int64_t reach);

// The candidate after `candidate` in the search FirstCandidate began, or -1.
int32_t NextCandidate(TLineIndex& index, int32_t lineA, int32_t candidate);
