// The Win32 backend's control handlers: Ctrl+C, Ctrl+Break and the
// console's closing end the program, and a crash is reported, with the
// console put in order first; and the lock they share with the program's
// thread.
#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "console/win32_console.h"

namespace {

CRITICAL_SECTION gLock;
bool gLockReady = false;
bool gHandlersInstalled = false;

// The status of a run whose output nobody reads any more: 128 + 13, as the
// POSIX build ends when a write meets a closed pipe.
constexpr UINT kOutputGoneStatus = 141;

// Ctrl+C, Ctrl+Break and the console's closing end the program; the console
// is put in order first.
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      EnterCriticalSection(&gLock);
      RestoreConsole();
      ExitProcess(STATUS_CONTROL_C_EXIT);
    default:
      return FALSE;
  }
}

LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;
std::terminate_handler gPreviousTerminate = nullptr;

// On a way out that another thread may have interrupted halfway through a
// console call: the console is put back unless that thread holds the lock
// (the crashing thread itself may take it again).
void RestoreIfFree() {
  if (!gLockReady || !TryEnterCriticalSection(&gLock)) return;
  RestoreConsole();
  LeaveCriticalSection(&gLock);
}

// A crash puts the console in order before the system (or the filter that
// was there before) reports it; the process still ends with the crash's code.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  RestoreIfFree();
  return gPreviousFilter != nullptr ? gPreviousFilter(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

// A C++ exception nobody catches never reaches the filter: the runtime ends
// the process through std::terminate and abort. The console comes back
// first, then the runtime reports it and ends the run as before (status 3).
[[noreturn]] void OnTerminate() {
  RestoreIfFree();
  if (gPreviousTerminate != nullptr) gPreviousTerminate();
  std::abort();
}

// abort() called by itself (a failed check of a library).
void OnAbort(int) {
  RestoreIfFree();
  std::signal(SIGABRT, SIG_DFL);
  std::raise(SIGABRT);
}

}  // namespace

void InitConsoleLock() {
  if (gLockReady) return;
  InitializeCriticalSection(&gLock);
  gLockReady = true;
}

bool ConsoleLockReady() { return gLockReady; }

TLockGuard::TLockGuard() { EnterCriticalSection(&gLock); }

TLockGuard::~TLockGuard() { LeaveCriticalSection(&gLock); }

void InstallControlHandlers() {
  if (gHandlersInstalled) return;
  gHandlersInstalled = true;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  gPreviousFilter = SetUnhandledExceptionFilter(OnUnhandledException);
  gPreviousTerminate = std::set_terminate(OnTerminate);
  std::signal(SIGABRT, OnAbort);
}

void FailWhenTestAsks() {
  // Read once: the tests of the ways out set it for one run.
  static const char* const asked = std::getenv("LTW32_TEST_FAIL");
  if (asked == nullptr) return;
  if (std::strcmp(asked, "exception") == 0) {
    RaiseException(kTestExceptionCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  }
  if (std::strcmp(asked, "c++") == 0) throw std::runtime_error("a test asked for it");
  if (std::strcmp(asked, "abort") == 0) std::abort();
}

void OutputGone() {
  if (gLockReady) EnterCriticalSection(&gLock);
  RestoreConsole();
  ExitProcess(kOutputGoneStatus);
}
