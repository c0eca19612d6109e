// A helper of the Wine tests, cross-built by console_state_test.py: runs a
// program in its own console and tells in what state that program left the
// console. It sets the console's input and output modes and the cursor's
// shape to values of its own, writes a marker line, starts the program,
// optionally waits until the screen shows a text
// and then sends Ctrl+C or an ESC key, waits for the program's
// end and writes to a report file: the exit code, the modes and the cursor
// before and after, and the window's rows after a line written at the
// cursor.
//
//   console_probe.exe REPORT ACTION TEXT COMMAND-LINE
//
// ACTION: none, ctrl-c or esc; TEXT is what the screen must show
// first (- for nothing).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr DWORD kWaitMs = 60000;  // the longest any step waits
constexpr DWORD kPollMs = 20;

// The console's state that a program may change and must put back.
struct TState {
  DWORD InputMode = 0;
  DWORD OutputMode = 0;
  CONSOLE_CURSOR_INFO Cursor = {};
};

TState ReadState(HANDLE in, HANDLE out) {
  TState state;
  GetConsoleMode(in, &state.InputMode);
  GetConsoleMode(out, &state.OutputMode);
  GetConsoleCursorInfo(out, &state.Cursor);
  return state;
}

// The window's rows, each without its trailing blanks.
std::wstring WindowText(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return L"";
  std::wstring text;
  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  for (SHORT y = info.srWindow.Top; y <= info.srWindow.Bottom; ++y) {
    std::wstring row(static_cast<size_t>(width), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(width),
                                COORD{info.srWindow.Left, y}, &read);
    row.resize(read);
    while (!row.empty() && row.back() == L' ') row.pop_back();
    text += row;
    text += L'\n';
  }
  return text;
}

bool WaitForText(HANDLE out, const std::wstring& wanted, HANDLE process) {
  for (DWORD waited = 0; waited < kWaitMs; waited += kPollMs) {
    if (WindowText(out).find(wanted) != std::wstring::npos) return true;
    if (WaitForSingleObject(process, kPollMs) == WAIT_OBJECT_0) return false;
  }
  return false;
}

void PressEsc(HANDLE in) {
  INPUT_RECORD records[2] = {};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    key.bKeyDown = i == 0 ? TRUE : FALSE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = VK_ESCAPE;
    key.wVirtualScanCode = 0x01;
    key.uChar.UnicodeChar = 0x1B;
  }
  DWORD written = 0;
  WriteConsoleInputW(in, records, 2, &written);
}

std::string Utf8(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length > 0 ? length : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length,
                      nullptr, nullptr);
  return bytes;
}

void WriteState(FILE* report, const char* when, const TState& state) {
  std::fprintf(report, "%s input %lu output %lu cursor %lu %d\n", when,
               static_cast<unsigned long>(state.InputMode),
               static_cast<unsigned long>(state.OutputMode),
               static_cast<unsigned long>(state.Cursor.dwSize), state.Cursor.bVisible ? 1 : 0);
}

BOOL WINAPI KeepRunning(DWORD) { return TRUE; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  const std::wstring action = argv[2];
  const std::wstring wanted = argv[3];
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // The probe outlives the Ctrl+C it sends. (A null handler
  // would be inherited by the program, which then never sees Ctrl+C.)
  SetConsoleCtrlHandler(KeepRunning, TRUE);

  // A state no program starts in by itself: line input without echo, output
  // not processed, a tall cursor.
  SetConsoleMode(
      in, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_INSERT_MODE | ENABLE_EXTENDED_FLAGS);
  SetConsoleMode(out, ENABLE_WRAP_AT_EOL_OUTPUT);
  CONSOLE_CURSOR_INFO cursor = {67, TRUE};
  SetConsoleCursorInfo(out, &cursor);
  DWORD written = 0;
  WriteConsoleW(out, L"probe: before\r\n", 15, &written, nullptr);
  const TState before = ReadState(in, out);

  // A crash of the program ends it with no debugger and no dialog (the
  // error mode is inherited).
  SetErrorMode(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
  std::wstring command = argv[4];
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 3;
  }
  bool shown = wanted == L"-" || WaitForText(out, wanted, process.hProcess);
  if (shown && action == L"ctrl-c") GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  if (shown && action == L"esc") PressEsc(in);
  bool ended = WaitForSingleObject(process.hProcess, kWaitMs) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process.hProcess, 99);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  const TState after = ReadState(in, out);
  // A line written where the program left the cursor: what it covers was
  // not kept visible.
  SetConsoleMode(out, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  WriteConsoleW(out, L"probe: after\r\n", 14, &written, nullptr);

  FILE* report = _wfopen(argv[1], L"wb");
  if (report == nullptr) return 4;
  std::fprintf(report, "shown %d\nended %d\nexit %lu\n", shown ? 1 : 0, ended ? 1 : 0,
               static_cast<unsigned long>(code));
  WriteState(report, "before", before);
  WriteState(report, "after", after);
  std::fprintf(report, "screen\n%s", Utf8(WindowText(out)).c_str());
  std::fclose(report);
  return 0;
}
