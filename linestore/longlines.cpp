#include "linestore/longlines.h"

#include <cstring>
#include <mutex>
#include <string_view>

#include "linestore/heap.h"
#include "linestore/lines.h"

namespace {

struct TWholeLine {
  const uint8_t* Key;  // the stored text's first character; nullptr for an empty slot
  uint8_t* Data;
  size_t Length;
  size_t Capacity;
};

// An open-addressing table with linear probing; at most half full.
TWholeLine* slots = nullptr;
size_t slotCount = 0;  // a power of two, or 0
size_t used = 0;
// Taken while an entry is added or removed: the two files may load on two
// threads.
std::mutex adding;

void FreeData(const TWholeLine& line) {
  if (line.Capacity != 0) HeapFree(line.Data, line.Capacity);
}

size_t Home(const uint8_t* key) {
  uint64_t bits = reinterpret_cast<uintptr_t>(key);
  bits *= 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(bits >> 32) & (slotCount - 1);
}

// The slot holding key, or the empty slot where it would go.
size_t Find(const uint8_t* key) {
  size_t i = Home(key);
  while (slots[i].Key != nullptr && slots[i].Key != key) i = (i + 1) & (slotCount - 1);
  return i;
}

bool Grow() {
  size_t newCount = slotCount == 0 ? 16 : slotCount * 2;
  auto* newSlots = static_cast<TWholeLine*>(HeapAlloc(newCount * sizeof(TWholeLine)));
  if (newSlots == nullptr) return false;
  std::memset(newSlots, 0, newCount * sizeof(TWholeLine));
  TWholeLine* oldSlots = slots;
  size_t oldCount = slotCount;
  slots = newSlots;
  slotCount = newCount;
  for (size_t i = 0; i < oldCount; ++i) {
    if (oldSlots[i].Key != nullptr) slots[Find(oldSlots[i].Key)] = oldSlots[i];
  }
  HeapFree(oldSlots, oldCount * sizeof(TWholeLine));
  return true;
}

}  // namespace

bool KeepWholeLine(const uint8_t* text, uint8_t* data, size_t length, size_t capacity) {
  std::lock_guard<std::mutex> hold(adding);
  if (2 * (used + 1) > slotCount && !Grow()) return false;
  size_t i = Find(text);
  if (slots[i].Key != nullptr) {
    // The stored text's address was reused: the old entry is stale.
    FreeData(slots[i]);
    --used;
  }
  slots[i] = TWholeLine{text, data, length, capacity};
  ++used;
  return true;
}

void ForgetWholeLine(const uint8_t* text) {
  std::lock_guard<std::mutex> hold(adding);
  if (used == 0) return;
  size_t i = Find(text);
  if (slots[i].Key == nullptr) return;
  FreeData(slots[i]);
  --used;
  // Shift later entries of the same probe run back into the hole.
  size_t hole = i;
  for (size_t j = (i + 1) & (slotCount - 1); slots[j].Key != nullptr;
       j = (j + 1) & (slotCount - 1)) {
    size_t home = Home(slots[j].Key);
    // The entry at j may move to the hole unless its home lies in (hole, j].
    bool homeBetween = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (!homeBetween) {
      slots[hole] = slots[j];
      hole = j;
    }
  }
  slots[hole] = TWholeLine{};
  if (used == 0) {
    HeapFree(slots, slotCount * sizeof(TWholeLine));
    slots = nullptr;
    slotCount = 0;
  }
}

size_t WholeLinesKept() { return used; }

std::string_view WholeLine(TLineText text) {
  if (used != 0 && text.Length == kMaxLine) {
    const TWholeLine& slot = slots[Find(text.Chars)];
    if (slot.Key != nullptr) return {reinterpret_cast<const char*>(slot.Data), slot.Length};
  }
  return TextView(text);
}
