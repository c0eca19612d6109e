// Large blocks on Win32: VirtualAlloc, on large pages only when the process
// holds the privilege to lock pages in memory (an administrator grants it);
// everyone else gets ordinary pages.
#include <windows.h>

#include "platform/memory.h"

namespace {

// The large-page size when the privilege is held and enabled, else 0. Asked
// once: enabling a privilege the token does not hold fails harmlessly.
size_t LargePageSize() {
  static const size_t size = [] {
    const SIZE_T minimum = GetLargePageMinimum();
    if (minimum == 0) return size_t{0};
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
      return size_t{0};
    }
    TOKEN_PRIVILEGES wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool held =
        LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege", &wanted.Privileges[0].Luid) &&
        AdjustTokenPrivileges(token, FALSE, &wanted, 0, nullptr, nullptr) &&
        GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return held ? static_cast<size_t>(minimum) : size_t{0};
  }();
  return size;
}

}  // namespace

void* LargeBlockAlloc(size_t bytes) {
  const size_t page = LargePageSize();
  if (page != 0) {
    const size_t whole = (bytes + page - 1) / page * page;
    void* block =
        VirtualAlloc(nullptr, whole, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
    if (block != nullptr) return block;
  }
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void LargeBlockFree(void* block, size_t) {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

void* ReserveAddressSpace(size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool CommitAddressSpace(void* at, size_t bytes, bool) {
  // Large pages cannot be committed into a reserved range: ordinary ones.
  return VirtualAlloc(at, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void DecommitAddressSpace(void* at, size_t bytes) { VirtualFree(at, bytes, MEM_DECOMMIT); }
