// The index of one comparison. Each line's equality form is found once, in
// one pass over both lists, and kept with a hash of it; B's lines are
// indexed by the run of MatchCount forms that starts at them. The search
// ahead then asks the index for the rows of B where A's line and the lines
// after it could stand level, in row order, instead of looking at every row
// of its window, and line equality during the comparison compares hashes
// first and forms only when the hashes agree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compare/options.h"
#include "linestore/records.h"

// At most this many candidates are confirmed (or refused) in one search
// ahead; a search that reaches it gives up as if it had found none. Runs of
// MatchCount lines are hashed, so a candidate is refused only when two
// different runs share a hash: the cap bounds the work of that unlikely case
// and of the last lines of A, which are looked for one by one.
constexpr int32_t kMaxCandidates = 10000;

// One list's lines from the index's first row on; line l is the l-th of
// them, whatever fillers the comparison puts between them.
struct TIndexSide {
  int32_t Count = 0;
  uint32_t* Hash = nullptr;        // hash of each line's equality form
  const uint8_t** Form = nullptr;  // each line's form (length, bytes), when forms are not the texts
  TNode** Node = nullptr;          // each line's node (B only)
};

struct TFormChunk;

struct TLineIndex {
  TLineIndex() = default;
  TLineIndex(const TLineIndex&) = delete;
  TLineIndex& operator=(const TLineIndex&) = delete;
  ~TLineIndex();

  bool Built = false;
  const TCompareOptions* Options = nullptr;
  TIndexSide A;
  TIndexSide B;
  int32_t* NextSame = nullptr;  // B: the next line whose run has the same key, or -1
  struct TSlot {
    uint32_t Key;
    int32_t Line;  // the first line of the chain not yet passed; -1 none left, -2 empty slot
  };
  TSlot* Slots = nullptr;
  size_t SlotCount = 0;  // a power of two
  // For A's last lines, which have no whole run: the first line of B after
  // the last search's start where the rest of A could stand (B.Count: none).
  int32_t TailFound[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  TFormChunk* Chunks = nullptr;
};

// Builds the index of A's lines from firstA on and B's from firstB on, to the
// ends of the lists. False, with nothing held, when memory runs out.
bool BuildIndex(TLineIndex& index, TNode* firstA, int32_t countA, TNode* firstB, int32_t countB,
                const TCompareOptions& options);

// True when line lineA of A (stored text textA) and line lineB of B (textB)
// differ under the options: their hashes differ, or else their forms do.
bool IndexedLinesDiffer(const TLineIndex& index, int32_t lineA, const uint8_t* textA, int32_t lineB,
                        const uint8_t* textB);

// The first line of B after line `after` where line lineA of A and the lines
// after it could stand level (a candidate for RunMatches), or -1. The calls
// of one comparison must come with `after` never decreasing.
int32_t FirstCandidate(TLineIndex& index, int32_t lineA, int32_t after);

// The candidate after `candidate` for the same line of A, or -1.
int32_t NextCandidate(const TLineIndex& index, int32_t lineA, int32_t candidate);
