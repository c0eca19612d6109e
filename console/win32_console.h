// State shared by the Win32 console backend's files: output and the
// backend's lifecycle (win32_output.cpp), keys (win32_keyboard.cpp) and the
// control handlers with the lock they share with the program's thread
// (win32_signals.cpp).
#pragma once

#include <windows.h>

struct TWin32Console {
  bool Open = false;
  HANDLE StdOut = INVALID_HANDLE_VALUE;  // standard output, console or not
  bool OutputIsConsole = false;
  // The console screen buffer the screen is the visible window of.
  HANDLE Buffer = INVALID_HANDLE_VALUE;
  HANDLE Input = INVALID_HANDLE_VALUE;  // console input, or invalid when none
  bool ResizePending = false;
  bool SizeEvent = false;    // the console reported a new buffer size
  bool MouseWanted = false;  // full-screen mode takes the mouse wheel
};

extern TWin32Console WinCon;

// --- win32_signals.cpp ---------------------------------------------------------

// Serialises the console work of the program's thread with the control
// handler, which the system runs on a thread of its own. InitConsoleLock
// makes the lock (first BackendInit); a guard takes it for its scope.
void InitConsoleLock();
bool ConsoleLockReady();
struct TLockGuard {
  TLockGuard();
  ~TLockGuard();
  TLockGuard(const TLockGuard&) = delete;
  TLockGuard& operator=(const TLockGuard&) = delete;
};

// Ctrl+C, Ctrl+Break, the console's closing and a crash put the console in
// order first (installed once).
void InstallControlHandlers();

// For the tests of the ways out: with LTW32_TEST_FAIL set to "exception",
// "c++" or "abort", the first key wait ends the run that way (an exception
// with kTestExceptionCode, a C++ exception nobody catches, abort()).
constexpr DWORD kTestExceptionCode = 0xE0115E57;
void FailWhenTestAsks();

// The reader of standard output is gone: the run ends now, console put back,
// with the status the POSIX build ends with when a write meets a closed pipe.
[[noreturn]] void OutputGone();

// --- win32_output.cpp --------------------------------------------------------------

// Puts the console back as it was found: the screen under full-screen mode,
// the input and output modes and the cursor's shape.
void RestoreConsole();

// True when the window's size differs from the screen's, or the console
// reported a new buffer size; the window is then taken afresh as the screen.
bool CheckSize();

// --- win32_keyboard.cpp ------------------------------------------------------------

// Console input: standard input when it is the console, else the console
// itself; WinCon.Input stays invalid when there is none.
void OpenInput();

// Puts the console input's mode back and closes what OpenInput opened.
void CloseInput();

// The input mode of the viewer (key and size events; the wheel, Quick Edit
// off, while full-screen mode runs with MouseWanted), or the mode found at
// start while another program has the console.
enum class TInputMode : uint8_t { imKeys, imKeysAndMouse, imFound };
void SetInputMode(TInputMode mode);

// Forgets the keys read but not yet handed out.
void ResetKeys();
