#include "compare/lineindex.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "compare/equality.h"
#include "linestore/heap.h"
#include "linestore/lines.h"

// Forms that are not the texts themselves are kept in chunks, one after the
// other, each as its length (4 bytes) and its bytes.
struct TFormChunk {
  TFormChunk* Next;
  size_t Size;  // bytes after the header
  size_t Used;
};

namespace {

// Chunks start small, for the short lists of most comparisons, and double
// up to a megabyte.
constexpr size_t kFirstChunkBytes = 4096;
constexpr size_t kChunkBytes = 1 << 20;
constexpr int32_t kEmptySlot = -2;

template <typename T>
T* TakeArray(size_t count) {
  return static_cast<T*>(HeapAlloc((count == 0 ? 1 : count) * sizeof(T)));
}

template <typename T>
void GiveArray(T*& array, size_t count) {
  if (array != nullptr) HeapFree(array, (count == 0 ? 1 : count) * sizeof(T));
  array = nullptr;
}

uint8_t* ChunkBytes(TFormChunk* chunk) { return reinterpret_cast<uint8_t*>(chunk + 1); }

// Room for `bytes` more bytes in the newest chunk; nullptr when memory runs out.
uint8_t* FormRoom(TLineIndex& index, size_t bytes) {
  TFormChunk* chunk = index.Chunks;
  if (chunk == nullptr || chunk->Size - chunk->Used < bytes) {
    size_t size = chunk == nullptr ? kFirstChunkBytes : std::min(2 * chunk->Size, kChunkBytes);
    size = std::max(size, bytes);
    chunk = static_cast<TFormChunk*>(HeapAlloc(sizeof(TFormChunk) + size));
    if (chunk == nullptr) return nullptr;
    chunk->Next = index.Chunks;
    chunk->Size = size;
    chunk->Used = 0;
    index.Chunks = chunk;
  }
  uint8_t* room = ChunkBytes(chunk) + chunk->Used;
  chunk->Used += bytes;
  return room;
}

// A stored form: its length, then its bytes.
std::string_view StoredForm(const uint8_t* form) {
  uint32_t length;
  std::memcpy(&length, form, sizeof length);
  return {reinterpret_cast<const char*>(form + sizeof length), length};
}

}  // namespace

// Two lanes of 8 bytes each, mixed at the end.
uint32_t FormHash(std::string_view form) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  constexpr uint64_t kMul2 = 0xC2B2AE3D27D4EB4Full;
  uint64_t h1 = form.size() * kMul;
  uint64_t h2 = ~form.size();
  const char* p = form.data();
  size_t left = form.size();
  while (left >= 16) {
    uint64_t w1;
    uint64_t w2;
    std::memcpy(&w1, p, 8);
    std::memcpy(&w2, p + 8, 8);
    h1 = (h1 ^ w1) * kMul;
    h2 = (h2 ^ w2) * kMul2;
    h1 ^= h1 >> 31;
    h2 ^= h2 >> 29;
    p += 16;
    left -= 16;
  }
  if (left > 0) {
    // The last bytes as two words, the second (and, when fewer than eight
    // are left, the first) filled from the high end with zeros. A form of
    // at least eight bytes gives them by whole loads ending at its end: a
    // word put together byte by byte would wait for its stores.
    uint64_t w1 = 0;
    uint64_t w2 = 0;
    if (left > 8) {
      std::memcpy(&w1, p, 8);
      std::memcpy(&w2, p + left - 8, 8);
      w2 >>= 8 * (16 - left);
    } else if (form.size() >= 8) {
      std::memcpy(&w1, p + left - 8, 8);
      w1 >>= 8 * (8 - left);
    } else {
      std::memcpy(&w1, p, left);
    }
    h1 = (h1 ^ w1) * kMul;
    h2 = (h2 ^ w2) * kMul2;
  }
  uint64_t h = h1 ^ (h2 >> 7) ^ (h2 << 57);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<uint32_t>(h);
}

namespace {

// The key of the run of `count` lines starting at line `line` of a side.
uint32_t RunKey(const TIndexSide& side, int32_t line, int count) {
  uint64_t h = 0x2545F4914F6CDD1Dull;
  for (int i = 0; i < count; i++) {
    h = (h + side.Hash[line + i]) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return static_cast<uint32_t>(h >> 32);
}

// The next node that holds a line (fillers hold none).
TNode* NextLineNode(TNode* node) {
  do {
    node = node->Next;
  } while (IsFiller(EntryOf(node)));
  return node;
}

// The arrays of one side; false when memory runs out.
bool TakeSide(TIndexSide& side, TNode* first, int32_t count, bool keepForms, bool withNodes) {
  side.Count = count;
  side.Hashed = 0;
  side.Stretch = 0;
  side.Frontier = first;
  side.Hash = TakeArray<uint32_t>(count);
  if (side.Hash == nullptr) return false;
  if (keepForms && (side.Form = TakeArray<const uint8_t*>(count)) == nullptr) return false;
  if (withNodes && (side.Node = TakeArray<TNode*>(count)) == nullptr) return false;
  return true;
}

// Before the side's lines are hashed from its frontier on: a new run of
// known lines there, unless the last one ends there. Where memory runs out
// for it, no run is told any more.
void OpenKnownRun(TIndexSide& side) {
  if (side.RunsLost) return;
  if (side.RunCount > 0 && side.Runs[side.RunCount - 1].To == side.Hashed) return;
  if (side.RunCount == side.RunRoom) {
    const size_t room = side.RunRoom == 0 ? 16 : 2 * side.RunRoom;
    TKnownRun* runs = TakeArray<TKnownRun>(room);
    if (runs == nullptr) {
      side.RunsLost = true;
      return;
    }
    if (side.RunCount > 0) std::memcpy(runs, side.Runs, side.RunCount * sizeof(TKnownRun));
    GiveArray(side.Runs, side.RunRoom);
    side.Runs = runs;
    side.RunRoom = room;
  }
  side.Runs[side.RunCount++] = {side.Hashed, side.Hashed};
}

// After hashing: the last run ends at the frontier.
void CloseKnownRun(TIndexSide& side) {
  if (!side.RunsLost) side.Runs[side.RunCount - 1].To = side.Hashed;
}

// Makes line `from` (whose node is fromNode) the side's frontier, with no
// line hashed from there on: the known runs end before it.
void MoveFrontier(TIndexSide& side, int32_t from, TNode* fromNode) {
  side.Hashed = from;
  side.Stretch = from;
  side.Frontier = fromNode;
  if (side.RunsLost) return;
  while (side.RunCount > 0 && side.Runs[side.RunCount - 1].From >= from) side.RunCount--;
  if (side.RunCount > 0 && side.Runs[side.RunCount - 1].To > from) {
    side.Runs[side.RunCount - 1].To = from;
  }
}

// Hashes the side's lines from `from` (whose node is fromNode) up to `line`
// (when there is one). A frontier behind `from` jumps there first: the lines
// in between are behind the walk. Lines of equal bytes are compared without
// their hashes, so a look ahead can jump over one that the walk comes back
// to: when `from` lies before the frontier's stretch without a gap, the
// frontier goes back to `from` and the lines after it are hashed again.
// Without a node, lines from the frontier on are hashed wherever it is.
void HashUpTo(TLineIndex& index, TIndexSide& side, int32_t line, int32_t from, TNode* fromNode) {
  if (fromNode != nullptr && (side.Hashed < from || from < side.Stretch)) {
    MoveFrontier(side, from, fromNode);
  }
  if (line >= side.Count) line = side.Count - 1;
  if (side.Hashed > line) return;
  OpenKnownRun(side);
  const TCompareOptions& options = *index.Options;
  const TSide fileSide = &side == &index.A ? TSide::First : TSide::Second;
  TFormBuffer buffer;
  for (; side.Hashed <= line; side.Hashed++) {
    TNode* const node = side.Frontier;
    if (side.Hashed + 1 < side.Count) side.Frontier = NextLineNode(node);
    const TLineText text = EntryOf(node).Text;
    const std::string_view form = EqualityForm(text, options, buffer, fileSide);
    side.Hash[side.Hashed] = FormHash(form);
    if (side.Node != nullptr) side.Node[side.Hashed] = node;
    if (side.Form != nullptr && form.data() == WholeLine(text).data()) {
      // The form is the line itself (compression left it as it was): none
      // is kept, the line's equality is asked again when it is needed.
      side.Form[side.Hashed] = nullptr;
    } else if (side.Form != nullptr) {
      const auto length = static_cast<uint32_t>(form.size());
      uint8_t* room = FormRoom(index, sizeof length + form.size());
      if (room == nullptr) {
        index.NoMem = true;
        side.Form[side.Hashed] = nullptr;
        CloseKnownRun(side);
        return;
      }
      std::memcpy(room, &length, sizeof length);
      if (!form.empty()) std::memcpy(room + sizeof length, form.data(), form.size());
      side.Form[side.Hashed] = room;
    }
  }
  CloseKnownRun(side);
}

size_t FilterBit(const TLineIndex& index, uint32_t key) {
  return (key * 0x85EBCA6Bu) & (index.FilterBits - 1);
}

bool MayHaveRun(const TLineIndex& index, uint32_t key) {
  const size_t bit = FilterBit(index, key);
  return (index.Filter[bit / 64] >> (bit % 64)) & 1;
}

size_t SlotHome(const TLineIndex& index, uint32_t key) {
  return (key * 0x9E3779B1u) & (index.SlotCount - 1);
}

size_t SlotFor(const TLineIndex& index, uint32_t key) {
  size_t i = SlotHome(index, key);
  while (index.Slots[i].Tail != kEmptySlot && index.Slots[i].Key != key) {
    i = (i + 1) & (index.SlotCount - 1);
  }
  return i;
}

int MatchCount(const TLineIndex& index) { return index.Options->MatchCount; }

// Empties the chains, with room for `lines` lines; they start again at
// line `low`. False when memory runs out.
bool RestartChains(TLineIndex& index, int32_t low, size_t lines) {
  size_t wanted = 64;
  // At most a third full: half full, the table is begun again, and it must
  // take many more lines before that.
  while (wanted < 3 * lines) wanted *= 2;
  if (wanted != index.SlotCount) {
    GiveArray(index.Slots, index.SlotCount);
    GiveArray(index.Filter, index.FilterBits / 64);
    index.SlotCount = wanted;
    index.FilterBits = 4 * wanted;
    index.Slots = TakeArray<TLineIndex::TSlot>(index.SlotCount);
    index.Filter = TakeArray<uint64_t>(index.FilterBits / 64);
    if (index.Slots == nullptr || index.Filter == nullptr) return false;
  }
  for (size_t i = 0; i < index.SlotCount; i++) index.Slots[i] = {0, kEmptySlot};
  std::memset(index.Filter, 0, index.FilterBits / 8);
  index.SlotsUsed = 0;
  index.Low = low;
  index.Reach = low;
  return true;
}

// Puts B's line `line`, whose run has the key given, at the end of its
// run's chain.
void Chain(TLineIndex& index, int32_t line, uint32_t key) {
  const size_t bit = FilterBit(index, key);
  index.Filter[bit / 64] |= uint64_t{1} << (bit % 64);
  TLineIndex::TSlot& slot = index.Slots[SlotFor(index, key)];
  if (slot.Tail == kEmptySlot) {
    slot.Key = key;
    index.SlotsUsed++;
  }
  if (slot.Tail < 0) {
    index.NextSame[line] = line;  // a ring of one
  } else {
    index.NextSame[line] = index.NextSame[slot.Tail];
    index.NextSame[slot.Tail] = line;
  }
  slot.Tail = line;
}

// B's lines after `after` up to after + reach (and the end of B) in the
// chains. When the lines behind the search outnumber those ahead of it, or
// the table is too small, the chains start again after `after`, so that the
// table stays about as large as the window. False when memory runs out.
bool ChainUpTo(TLineIndex& index, int32_t after, TNode* nodeB, int64_t reach) {
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(after + reach, index.B.Count - 1));
  if (last < index.Reach) return true;
  const auto lines = static_cast<size_t>(last - after);
  // Every chained line behind the search, or more behind than ahead.
  const bool stale = index.Reach <= after ||
                     after + 1 - index.Low > std::max<int32_t>(index.Reach - after - 1, 64);
  if (stale ||
      2 * (index.SlotsUsed + static_cast<size_t>(last - index.Reach + 1)) > index.SlotCount) {
    if (!RestartChains(index, after + 1, lines)) return false;
  }
  HashUpTo(index, index.B, last + MatchCount(index) - 1, after, nodeB);
  if (index.NoMem) return false;
  // The keys of a batch of lines first, their slots asked for at once: a
  // long reach goes to a table larger than the caches. A line too near the
  // end for a whole run is in no chain.
  constexpr int32_t kBatch = 32;
  const int count = MatchCount(index);
  const int32_t lastRun = std::min(last, index.B.Count - count);
  uint32_t keys[kBatch];
  while (index.Reach <= lastRun) {
    const int32_t first = index.Reach;
    const int32_t end = std::min(lastRun + 1, first + kBatch);
    for (int32_t line = first; line < end; line++) {
      keys[line - first] = RunKey(index.B, line, count);
      __builtin_prefetch(&index.Slots[SlotHome(index, keys[line - first])], 1);
    }
    for (int32_t line = first; line < end; line++) Chain(index, line, keys[line - first]);
    index.Reach = end;
  }
  index.Reach = std::max(index.Reach, last + 1);
  return true;
}

// The first line after `after` in the chain of the runs with this key, or
// -1. The lines passed are passed for every later search too.
int32_t ChainedAfter(TLineIndex& index, uint32_t key, int32_t after) {
  if (!MayHaveRun(index, key)) return -1;
  TLineIndex::TSlot& slot = index.Slots[SlotFor(index, key)];
  if (slot.Tail < 0) return -1;
  if (slot.Tail <= after) {
    slot.Tail = -1;
    return -1;
  }
  int32_t first = index.NextSame[slot.Tail];
  while (first <= after) first = index.NextSame[first];
  index.NextSame[slot.Tail] = first;
  return first;
}

// Lines of A from lineA to its end (fewer than MatchCount): the first line
// of B from `from` on where they all stand level, or B.Count.
int32_t ScanTail(TLineIndex& index, int32_t lineA, int32_t from) {
  const int32_t length = index.A.Count - lineA;
  for (int32_t line = from; line + length <= index.B.Count; line++) {
    HashUpTo(index, index.B, line + length - 1, 0, nullptr);
    if (index.NoMem) return index.B.Count;
    int32_t i = 0;
    while (i < length && index.A.Hash[lineA + i] == index.B.Hash[line + i]) i++;
    if (i == length) return line;
  }
  return index.B.Count;
}

bool WholeRunLeft(const TLineIndex& index, int32_t lineA) {
  return lineA + MatchCount(index) <= index.A.Count;
}

void ReleaseSide(TIndexSide& side) {
  GiveArray(side.Runs, side.RunRoom);
  const auto count = static_cast<size_t>(side.Count);
  GiveArray(side.Hash, count);
  GiveArray(side.Form, count);
  GiveArray(side.Node, count);
  side = TIndexSide{};
}

void Release(TLineIndex& index) {
  GiveArray(index.NextSame, static_cast<size_t>(index.B.Count));
  GiveArray(index.Slots, index.SlotCount);
  GiveArray(index.Filter, index.FilterBits / 64);
  index.SlotCount = 0;
  index.FilterBits = 0;
  ReleaseSide(index.A);
  ReleaseSide(index.B);
  while (index.Chunks != nullptr) {
    TFormChunk* next = index.Chunks->Next;
    HeapFree(index.Chunks, sizeof(TFormChunk) + index.Chunks->Size);
    index.Chunks = next;
  }
  index.Built = false;
  index.NoMem = false;
}

}  // namespace

TLineIndex::~TLineIndex() { Release(*this); }

TKnownRun KnownRunAfter(const TIndexSide& side, int32_t line) {
  if (side.RunsLost) return {side.Count, side.Count};
  const TKnownRun* first = side.Runs;
  const TKnownRun* end = first + side.RunCount;
  const TKnownRun* run =
      std::upper_bound(first, end, line, [](int32_t l, const TKnownRun& r) { return l < r.To; });
  return run != end ? *run : TKnownRun{side.Count, side.Count};
}

bool BuildIndex(TLineIndex& index, TNode* firstA, int32_t countA, TNode* firstB, int32_t countB,
                const TCompareOptions& options) {
  Release(index);
  index.Options = &options;
  const bool keepForms = !FormIsText(options);
  if (!TakeSide(index.A, firstA, countA, keepForms, false) ||
      !TakeSide(index.B, firstB, countB, keepForms, true) ||
      (index.NextSame = TakeArray<int32_t>(static_cast<size_t>(countB))) == nullptr ||
      !RestartChains(index, 0, 0)) {
    Release(index);
    return false;
  }
  for (int32_t& found : index.TailFound) found = -1;
  index.Built = true;
  return true;
}

bool IndexedLinesDiffer(TLineIndex& index, int32_t lineA, TNode* nodeA, int32_t lineB,
                        TNode* nodeB) {
  // Lines of equal bytes are equal and need no hashes: most rows in step are.
  if (FoldsAlike(*index.Options) && SameBytes(EntryOf(nodeA).Text, EntryOf(nodeB).Text)) {
    return false;
  }
  HashUpTo(index, index.A, lineA, lineA, nodeA);
  HashUpTo(index, index.B, lineB, lineB, nodeB);
  if (index.NoMem) return true;
  if (index.A.Hash[lineA] != index.B.Hash[lineB]) return true;
  if (index.A.Form != nullptr && index.A.Form[lineA] != nullptr && index.B.Form[lineB] != nullptr) {
    return StoredForm(index.A.Form[lineA]) != StoredForm(index.B.Form[lineB]);
  }
  return LinesDiffer(EntryOf(nodeA).Text, EntryOf(nodeB).Text, *index.Options);
}

int32_t FirstCandidate(TLineIndex& index, int32_t lineA, TNode* nodeA, int32_t after, TNode* nodeB,
                       int64_t reach) {
  HashUpTo(index, index.A, lineA + MatchCount(index) - 1, lineA, nodeA);
  if (index.NoMem) return -1;
  if (!WholeRunLeft(index, lineA)) {
    int32_t& found = index.TailFound[index.A.Count - lineA];
    if (found <= after) {
      HashUpTo(index, index.B, after, after, nodeB);
      found = ScanTail(index, lineA, after + 1);
    }
    return found < index.B.Count ? found : -1;
  }
  index.SearchAfter = after;
  index.SearchNode = nodeB;
  index.SearchReach = reach;
  const uint32_t key = RunKey(index.A, lineA, MatchCount(index));
  // Every line from `after` + 1 to Reach - 1 is in the chains (they start
  // after an earlier search's start), so a line found there is the first.
  if (index.Reach > after + 1) {
    const int32_t found = ChainedAfter(index, key, after);
    if (found >= 0) return found;
  }
  if (!ChainUpTo(index, after, nodeB, reach)) {
    index.NoMem = true;
    return -1;
  }
  return ChainedAfter(index, key, after);
}

int32_t NextCandidate(TLineIndex& index, int32_t lineA, int32_t candidate) {
  if (!WholeRunLeft(index, lineA)) {
    const int32_t next = ScanTail(index, lineA, candidate + 1);
    return next < index.B.Count ? next : -1;
  }
  // Back to the ring's first line: the candidate is the last of its chain
  // so far, and the chains go on to the search's reach.
  if (index.NextSame[candidate] > candidate) return index.NextSame[candidate];
  if (!ChainUpTo(index, index.SearchAfter, index.SearchNode, index.SearchReach)) {
    index.NoMem = true;
    return -1;
  }
  return index.NextSame[candidate] > candidate ? index.NextSame[candidate] : -1;
}
