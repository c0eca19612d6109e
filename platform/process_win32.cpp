#include <windows.h>

#include <string>

#include "platform/process.h"

namespace {

std::wstring WideOf(const std::string& text) {
  std::wstring wide;
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return wide;
  wide.resize(static_cast<size_t>(length));
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Utf8Of(const std::wstring& wide) {
  std::string text;
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  if (length <= 0) return text;
  text.resize(static_cast<size_t>(length));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                      nullptr, nullptr);
  return text;
}

// One argument as CommandLineToArgvW takes it back: in quotes when it holds
// a blank, a tab or a quote (or is empty), each quote after a backslash
// escaped, backslashes before a quote (or before the closing one) doubled.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t ch : arg) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    if (ch == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += ch;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

std::string EditorCommand() {
  for (const wchar_t* name : {L"VISUAL", L"EDITOR"}) {
    const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (length <= 1) continue;
    std::wstring value(length, L'\0');
    const DWORD got = GetEnvironmentVariableW(name, value.data(), length);
    value.resize(got);
    if (!value.empty()) return Utf8Of(value);
  }
  return "notepad";
}

TProgramRun RunCommand(const std::string& command, const std::vector<std::string>& args) {
  // The command as the user wrote it (it may hold its own arguments), then
  // each argument quoted.
  std::wstring line = WideOf(command);
  for (const std::string& arg : args) {
    line += L' ';
    AppendQuoted(line, WideOf(arg));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  TProgramRun run;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    run.End = TProgramEnd::peNotStarted;
    run.Error = GetLastError();
    return run;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  if (!GetExitCodeProcess(process.hProcess, &status)) status = 1;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  run.Status = static_cast<int32_t>(status);
  run.End = status == 0 ? TProgramEnd::peDone : TProgramEnd::peFailed;
  return run;
}
