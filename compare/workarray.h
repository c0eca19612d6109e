// An array of the comparison's working room, from the heap (so that the
// memory budget sees it), given back when it goes.
#pragma once

#include <cstddef>

#include "linestore/heap.h"

template <typename T>
class TWorkArray {
 public:
  TWorkArray() = default;
  TWorkArray(const TWorkArray&) = delete;
  TWorkArray& operator=(const TWorkArray&) = delete;
  ~TWorkArray() { Release(); }

  // Room for at least `count` items, their values unset (what was held is
  // not kept when more room is taken); false when memory runs out.
  bool Reserve(size_t count) {
    if (count <= Count && Data != nullptr) return true;
    Release();
    Count = count == 0 ? 1 : count;
    Data = static_cast<T*>(HeapAlloc(Count * sizeof(T)));
    if (Data == nullptr) Count = 0;
    return Data != nullptr;
  }
  T& operator[](size_t i) { return Data[i]; }
  T* Data = nullptr;

 private:
  void Release() {
    if (Data != nullptr) HeapFree(Data, Count * sizeof(T));
    Data = nullptr;
    Count = 0;
  }
  size_t Count = 0;
};
