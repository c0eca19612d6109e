// A preloaded library for tests that makes memory allocations fail: calls of
// malloc, calloc, realloc and aligned allocation (operator new comes through
// them) are counted, and the Nth fails, or with LTW_FAIL_FROM_N every one
// from the Nth on. glibc only (its __libc_* entry points).
//
//   LTW_FAIL_ALLOC=N      the allocation to fail (0 or unset: none)
//   LTW_FAIL_COUNT=main   count from the start of main (what the C and C++
//                         runtimes take before it, such as the emergency
//                         pool for exceptions, is theirs); by default
//                         counting starts at the program's first fdopen,
//                         which is where the terminal library begins to set
//                         up the full screen
//   LTW_FAIL_FROM_N=1     fail every allocation from the Nth on
//   LTW_ALLOC_REPORT=PATH at exit, the number of allocations counted goes
//                         into PATH; on a crash, "crash SIGNAL MODULE" (the
//                         first module on the stack that is neither the C
//                         library nor this one)
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

bool gConfigured = false;
bool gArmed = false;  // counting
bool gFromN = false;
long gCount = 0;
long gFailAt = 0;
const char* gReport = nullptr;

void WriteReport(const char* text) {
  if (gReport == nullptr) return;
  const int fd = open(gReport, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  ssize_t ignored = write(fd, text, strlen(text));
  (void)ignored;
  close(fd);
}

void ReportCount() {
  char text[32];
  snprintf(text, sizeof text, "%ld\n", gCount);
  WriteReport(text);
}

// Names the module the crash happened in, then lets the signal end the
// process as it would have.
void OnCrash(int number) {
  void* frames[64];
  const int count = backtrace(frames, 64);
  Dl_info self{};
  dladdr(reinterpret_cast<void*>(&OnCrash), &self);
  const char* module = "unknown";
  for (int i = 0; i < count; ++i) {
    Dl_info info{};
    if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr) continue;
    if (strcmp(info.dli_fname, self.dli_fname) == 0 || strstr(info.dli_fname, "libc.so") ||
        strstr(info.dli_fname, "ld-linux")) {
      continue;
    }
    module = info.dli_fname;
    break;
  }
  char text[512];
  snprintf(text, sizeof text, "crash %d %s\n", number, module);
  WriteReport(text);
  signal(number, SIG_DFL);
  raise(number);
}

void Configure() {
  gConfigured = true;
  const char* at = getenv("LTW_FAIL_ALLOC");
  gFailAt = at != nullptr ? strtol(at, nullptr, 10) : 0;
  const char* from = getenv("LTW_FAIL_FROM_N");
  gFromN = from != nullptr && *from == '1';
  gReport = getenv("LTW_ALLOC_REPORT");
}

using TMain = int (*)(int, char**, char**);
TMain gMain = nullptr;

int CountingMain(int argc, char** argv, char** envp) {
  const char* count = getenv("LTW_FAIL_COUNT");
  if (count != nullptr && strcmp(count, "main") == 0) gArmed = true;
  return gMain(argc, argv, envp);
}

bool FailThisOne() {
  if (!gConfigured) Configure();
  if (!gArmed) return false;
  ++gCount;
  if (gFailAt <= 0 || (gFromN ? gCount < gFailAt : gCount != gFailAt)) return false;
  errno = ENOMEM;
  return true;
}

// Set up before main: the crash handlers (backtrace loads what it needs
// once here, while memory can still be had) and the count's report.
__attribute__((constructor)) void Start() {
  if (!gConfigured) Configure();
  if (gReport == nullptr) return;
  void* frame[1];
  backtrace(frame, 1);
  for (int number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) signal(number, OnCrash);
  atexit(ReportCount);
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

void* aligned_alloc(size_t alignment, size_t size) noexcept {
  return FailThisOne() ? nullptr : __libc_memalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) noexcept {
  if (FailThisOne()) return ENOMEM;
  *block = __libc_memalign(alignment, size);
  return *block != nullptr ? 0 : ENOMEM;
}

// The program's main runs through CountingMain.
int __libc_start_main(TMain main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtldFini)(), void* stackEnd) {
  using TStart = int (*)(TMain, int, char**, void (*)(), void (*)(), void (*)(), void*);
  const auto real = reinterpret_cast<TStart>(dlsym(RTLD_NEXT, "__libc_start_main"));
  gMain = main;
  return real(CountingMain, argc, argv, init, fini, rtldFini, stackEnd);
}

FILE* fdopen(int fd, const char* mode) noexcept {
  using TFdopen = FILE* (*)(int, const char*);
  static const auto real = reinterpret_cast<TFdopen>(dlsym(RTLD_NEXT, "fdopen"));
  if (!gConfigured) Configure();
  gArmed = true;
  return real(fd, mode);
}

}  // extern "C"
