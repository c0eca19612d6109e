// Character tables and the code-page files found next to the program.
#pragma once

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "compare/options.h"
#include "linestore/heap.h"

// The built-in display table: every byte as itself.
inline constexpr TByteTable kDefaultDisplay = [] {
  TByteTable table{};
  for (int b = 0; b < 256; b++) table[b] = static_cast<uint8_t>(b);
  return table;
}();

struct TCodePage {
  std::string Name;  // "Default", or up to four characters of the file's name
  TByteTable Display;
  TByteTable Fold;
};

// Blocks from the heap layer, so that the code pages count against its
// budget as every other block the program keeps; a refused block throws
// std::bad_alloc.
template <class T>
struct THeapAllocator {
  using value_type = T;
  THeapAllocator() = default;
  template <class U>
  THeapAllocator(const THeapAllocator<U>& /*other*/) {}
  T* allocate(size_t count) {
    void* block = HeapAlloc(count * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t count) { HeapFree(block, count * sizeof(T)); }
  template <class U>
  bool operator==(const THeapAllocator<U>& /*other*/) const {
    return true;
  }
};

// The code pages in order: "Default" first (the built-in tables, or those of
// the first hidden code-page file), then one entry for each other file. The
// first entry's tables are the ones in use when the viewer opens; its fold
// table is the comparison's.
using TCodePages = std::vector<TCodePage, THeapAllocator<TCodePage>>;

// The code pages of the files next to the program; nothing when memory ran
// out (the caller reports it and ends with code 3).
std::optional<TCodePages> LoadCodePages();

// The same, looking for code-page files in the given directory instead of
// the program's own (an empty name: none are looked for).
std::optional<TCodePages> LoadCodePages(const std::string& directory);
