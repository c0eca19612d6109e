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

std::string_view TextOf(TNode* node) {
  const uint8_t* text = static_cast<TLineEntry*>(NodeRecord(node))->Text;
  if (text[0] == kMaxLine) return WholeLine(text);
  return TextView(text);
}

// A hash of a line's form: 8 bytes at a time, mixed at the end.
uint32_t FormHash(std::string_view form) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  uint64_t h = form.size() * kMul;
  const char* p = form.data();
  size_t left = form.size();
  while (left >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * kMul;
    h ^= h >> 31;
    p += 8;
    left -= 8;
  }
  if (left > 0) {
    uint64_t word = 0;
    std::memcpy(&word, p, left);
    h = (h ^ word) * kMul;
  }
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<uint32_t>(h);
}

// The key of the run of `count` lines starting at line `line` of a side.
uint32_t RunKey(const TIndexSide& side, int32_t line, int count) {
  uint64_t h = 0x2545F4914F6CDD1Dull;
  for (int i = 0; i < count; i++) {
    h = (h + side.Hash[line + i]) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return static_cast<uint32_t>(h >> 32);
}

// Forms and hashes of `count` lines from `node` on; false when memory runs out.
bool FillSide(TLineIndex& index, TIndexSide& side, TNode* node, int32_t count, bool withNodes) {
  const TCompareOptions& options = *index.Options;
  const bool keepForms = !FormIsText(options);
  side.Count = count;
  side.Hash = TakeArray<uint32_t>(count);
  if (side.Hash == nullptr) return false;
  if (keepForms && (side.Form = TakeArray<const uint8_t*>(count)) == nullptr) return false;
  if (withNodes && (side.Node = TakeArray<TNode*>(count)) == nullptr) return false;
  TFormBuffer buffer;
  for (int32_t line = 0; line < count; line++, node = node->Next) {
    const std::string_view form = EqualityForm(TextOf(node), options, buffer);
    side.Hash[line] = FormHash(form);
    if (withNodes) side.Node[line] = node;
    if (keepForms) {
      const auto length = static_cast<uint32_t>(form.size());
      uint8_t* room = FormRoom(index, sizeof length + form.size());
      if (room == nullptr) return false;
      std::memcpy(room, &length, sizeof length);
      if (!form.empty()) std::memcpy(room + sizeof length, form.data(), form.size());
      side.Form[line] = room;
    }
  }
  return true;
}

size_t SlotFor(const TLineIndex& index, uint32_t key) {
  size_t i = (key * 0x9E3779B1u) & (index.SlotCount - 1);
  while (index.Slots[i].Line != kEmptySlot && index.Slots[i].Key != key) {
    i = (i + 1) & (index.SlotCount - 1);
  }
  return i;
}

// Chains B's lines by the key of the run that starts at each, first line
// first; lines too near the end for a whole run are in no chain.
bool ChainRuns(TLineIndex& index, int count) {
  const TIndexSide& b = index.B;
  index.NextSame = TakeArray<int32_t>(b.Count);
  if (index.NextSame == nullptr) return false;
  index.SlotCount = 16;
  while (index.SlotCount < 2 * static_cast<size_t>(b.Count)) index.SlotCount *= 2;
  index.Slots = TakeArray<TLineIndex::TSlot>(index.SlotCount);
  if (index.Slots == nullptr) return false;
  for (size_t i = 0; i < index.SlotCount; i++) index.Slots[i] = {0, kEmptySlot};
  for (int32_t line = b.Count - 1; line >= 0; line--) {
    index.NextSame[line] = -1;
    if (line + count > b.Count) continue;
    const uint32_t key = RunKey(b, line, count);
    TLineIndex::TSlot& slot = index.Slots[SlotFor(index, key)];
    if (slot.Line != kEmptySlot) index.NextSame[line] = slot.Line;
    slot = {key, line};
  }
  return true;
}

// Lines of A from lineA to its end (fewer than MatchCount): the first line
// of B from `from` on where they all stand level, or B.Count.
int32_t ScanTail(const TLineIndex& index, int32_t lineA, int32_t from) {
  const int32_t length = index.A.Count - lineA;
  for (int32_t line = from; line + length <= index.B.Count; line++) {
    int32_t i = 0;
    while (i < length && index.A.Hash[lineA + i] == index.B.Hash[line + i]) i++;
    if (i == length) return line;
  }
  return index.B.Count;
}

bool WholeRunLeft(const TLineIndex& index, int32_t lineA) {
  return lineA + index.Options->MatchCount <= index.A.Count;
}

void ReleaseSide(TIndexSide& side) {
  const auto count = static_cast<size_t>(side.Count);
  GiveArray(side.Hash, count);
  GiveArray(side.Form, count);
  GiveArray(side.Node, count);
  side.Count = 0;
}

void Release(TLineIndex& index) {
  GiveArray(index.NextSame, static_cast<size_t>(index.B.Count));
  GiveArray(index.Slots, index.SlotCount);
  ReleaseSide(index.A);
  ReleaseSide(index.B);
  while (index.Chunks != nullptr) {
    TFormChunk* next = index.Chunks->Next;
    HeapFree(index.Chunks, sizeof(TFormChunk) + index.Chunks->Size);
    index.Chunks = next;
  }
  index.Built = false;
}

}  // namespace

TLineIndex::~TLineIndex() { Release(*this); }

bool BuildIndex(TLineIndex& index, TNode* firstA, int32_t countA, TNode* firstB, int32_t countB,
                const TCompareOptions& options) {
  Release(index);
  index.Options = &options;
  if (!FillSide(index, index.A, firstA, countA, false) ||
      !FillSide(index, index.B, firstB, countB, true) || !ChainRuns(index, options.MatchCount)) {
    Release(index);
    return false;
  }
  for (int32_t& found : index.TailFound) found = -1;
  index.Built = true;
  return true;
}

bool IndexedLinesDiffer(const TLineIndex& index, int32_t lineA, const uint8_t* textA, int32_t lineB,
                        const uint8_t* textB) {
  if (index.A.Hash[lineA] != index.B.Hash[lineB]) return true;
  if (index.A.Form != nullptr) {
    return StoredForm(index.A.Form[lineA]) != StoredForm(index.B.Form[lineB]);
  }
  return LinesDiffer(textA, textB, *index.Options);
}

int32_t FirstCandidate(TLineIndex& index, int32_t lineA, int32_t after) {
  if (!WholeRunLeft(index, lineA)) {
    int32_t& found = index.TailFound[index.A.Count - lineA];
    if (found <= after) found = ScanTail(index, lineA, after + 1);
    return found < index.B.Count ? found : -1;
  }
  TLineIndex::TSlot& slot =
      index.Slots[SlotFor(index, RunKey(index.A, lineA, index.Options->MatchCount))];
  if (slot.Line == kEmptySlot) return -1;
  // The lines passed are passed for every later search too.
  while (slot.Line >= 0 && slot.Line <= after) slot.Line = index.NextSame[slot.Line];
  return slot.Line;
}

int32_t NextCandidate(const TLineIndex& index, int32_t lineA, int32_t candidate) {
  if (!WholeRunLeft(index, lineA)) {
    const int32_t next = ScanTail(index, lineA, candidate + 1);
    return next < index.B.Count ? next : -1;
  }
  return index.NextSame[candidate];
}
