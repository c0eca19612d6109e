// A preloaded library for tests that fails one memory allocation: the Nth
// call of malloc, calloc or realloc (N from LTW_FAIL_ALLOC) counted from the
// program's first fdopen, which is where the terminal library begins to set
// up the full screen. glibc only (its __libc_* entry points).
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}

namespace {

bool gArmed = false;
long gCount = 0;
long gFailAt = 0;

bool FailThisOne() {
  if (!gArmed || ++gCount != gFailAt) return false;
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" {

void* malloc(size_t size) noexcept { return FailThisOne() ? nullptr : __libc_malloc(size); }

void* calloc(size_t count, size_t size) noexcept {
  return FailThisOne() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) noexcept {
  return FailThisOne() ? nullptr : __libc_realloc(block, size);
}

FILE* fdopen(int fd, const char* mode) noexcept {
  using TFdopen = FILE* (*)(int, const char*);
  static const auto real = reinterpret_cast<TFdopen>(dlsym(RTLD_NEXT, "fdopen"));
  if (!gArmed) {
    const char* at = getenv("LTW_FAIL_ALLOC");
    gFailAt = at != nullptr ? strtol(at, nullptr, 10) : 0;
    gArmed = true;
  }
  return real(fd, mode);
}

}  // extern "C"
