// The Win32 backend's control handlers: Ctrl+C, Ctrl+Break and the
// console's closing end the program, and a crash is reported, with the
// console put in order first; and the lock they share with the program's
// thread.
#include <windows.h>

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

// A crash puts the console in order before the system reports it.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS*) {
  if (TryEnterCriticalSection(&gLock)) {
    RestoreConsole();
    LeaveCriticalSection(&gLock);
  }
  return EXCEPTION_CONTINUE_SEARCH;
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
  SetUnhandledExceptionFilter(OnUnhandledException);
}

void OutputGone() {
  if (gLockReady) EnterCriticalSection(&gLock);
  RestoreConsole();
  ExitProcess(kOutputGoneStatus);
}
