/*
 * Builds the settings path under APPDATA and replaces a file through a temporary one in the same
 * folder. Paths arrive as UTF-8 and are widened once, then links are resolved, missing folders
 * made, the bytes written and flushed, the old attributes copied, and the temporary moved over the
 * target. Error numbers are fetched before cleanup calls, which could change them.
 */
#include <windows.h>

#include <cstdlib>

#include "platform/settings.h"

namespace {

// UTF-8 to UTF-16 (empty for bytes that are not UTF-8).
std::wstring Wide(std::string_view bytes) {
  if (bytes.empty()) return {};
  // The first call only measures and the second fills. Explicit lengths keep a terminator out of
  // the result: bytes C3 A9 give one unit.
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                      wide.data(), length);
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), length,
                      nullptr, nullptr);
  return bytes;
}

bool IsSlash(wchar_t unit) { return unit == L'\\' || unit == L'/'; }

// The folder part of a path (empty for a bare name).
std::wstring FolderOf(const std::wstring& path) {
  // The separator is dropped, so C:\a gives C:, the bare drive MakeFolders checks for.
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// The file a link leads to (the path itself when it is none or does not
// exist yet).
std::wstring FollowLinks(const std::wstring& path) {
  // Opening without the reparse-point flag follows links; access 0 asks for neither reading nor
  // writing, and backup semantics let a folder open as well.
  HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return path;
  std::wstring final(32768, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                            FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  // A result of the buffer's size or more means the path did not fit; the name is then used as
  // given.
  if (n == 0 || n >= final.size()) return path;
  final.resize(n);
  return final;
}

// Makes the folder and those above it that are missing; 0 or the error.
DWORD MakeFolders(const std::wstring& folder) {
  if (folder.empty()) return 0;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ERROR_DIRECTORY;
  }
  const std::wstring parent = FolderOf(folder);
  // A drive ("C:") or a share's root stands without being made.
  if (!parent.empty() && parent != folder && !(parent.size() == 2 && parent[1] == L':') &&
      !(parent.size() > 1 && IsSlash(parent.back()))) {
    const DWORD error = MakeFolders(parent);
    if (error != 0) return error;
  }
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return GetLastError();
  }
  return 0;
}

}  // namespace

std::string SettingsFilePath(std::string_view name) {
  const wchar_t* appData = _wgetenv(L"APPDATA");
  if (appData == nullptr || appData[0] == L'\0') return {};
  return Utf8(appData) + "\\Linetwin\\" + std::string(name);
}

uint32_t ReplaceFileBytes(const std::string& path, std::string_view bytes) {
  const std::wstring named = Wide(path);
  // Wide returns empty for an empty path and for invalid UTF-8 alike, so both stop here before any
  // file is touched.
  if (named.empty()) return ERROR_INVALID_NAME;
  const std::wstring target = FollowLinks(named);
  DWORD error = MakeFolders(FolderOf(target));
  if (error != 0) return error;
  // The process id keeps two running programs off each other's temporary; CREATE_ALWAYS overwrites
  // one left behind under the same name.
  const std::wstring temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".new";
  HANDLE handle = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  bool written = true;
  while (written && !bytes.empty()) {
    DWORD done = 0;
    // WriteFile takes a 32-bit count, so the bytes go in pieces of at most 1 MiB: 2.5 MiB needs at
    // least three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20));
    written = WriteFile(handle, bytes.data(), chunk, &done, nullptr) != 0 && done > 0;
    if (written) bytes.remove_prefix(done);
  }
  if (!written || !FlushFileBuffers(handle)) {
    error = GetLastError();
    CloseHandle(handle);
    DeleteFileW(temp.c_str());
    // A write that succeeds with zero bytes may set no error number, and returning 0 would report
    // the file as replaced.
    return error != 0 ? error : ERROR_WRITE_FAULT;
  }
  // The handle was opened without sharing, so it must be closed before the temporary can be
  // renamed.
  CloseHandle(handle);
  // The old file's attributes (read-only aside, which would stop the rename).
  const DWORD old = GetFileAttributesW(target.c_str());
  if (old != INVALID_FILE_ATTRIBUTES) {
    SetFileAttributesW(temp.c_str(), old & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  if (!MoveFileExW(temp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
    DeleteFileW(temp.c_str());
    return error;
  }
  return 0;
}
