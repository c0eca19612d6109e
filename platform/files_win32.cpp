// The file layer on Win32. Names travel through the program as byte strings
// in the ANSI code page, the same code page the C runtime uses for the
// command-line arguments, so a name typed on the command line reaches
// CreateFileW unchanged; the wide API is called with the converted names.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/pattern.h"

const char kPathSeparator = '\\';
const bool kColonSeparates = true;
const bool kHiddenByDot = false;

// The arguments reach the program as they were typed: the MinGW C runtime
// would otherwise expand wildcards in them before main, and a first name
// such as *.txt must be refused, not matched against the directory.
extern "C" {
int _dowildcard = 0;
}

namespace {

// Attributes a directory search accepts: read-only, hidden, system, volume
// label, directory and archive. An entry is listed unless it carries one of
// the special attributes (hidden, system, volume label, directory) that the
// mask leaves out.
constexpr DWORD kSearchAttributes = 0x3F;
constexpr DWORD kSpecialAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     0x08 /* volume label */ | FILE_ATTRIBUTE_DIRECTORY;

// ANSI bytes to UTF-16; false when the bytes are not valid in the code page.
bool ToWide(std::string_view bytes, std::wstring& wide) {
  wide.clear();
  if (bytes.empty()) return true;
  int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                                   static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<size_t>(length));
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                             static_cast<int>(bytes.size()), wide.data(), length) == length;
}

// UTF-16 to ANSI bytes; false when a character has no exact form in the code
// page (a best-fit or default character would name a different file).
bool ToBytes(std::wstring_view wide, std::string& bytes) {
  bytes.clear();
  if (wide.empty()) return true;
  UINT codePage = GetACP();
  // UTF-8 as the ANSI code page takes neither the flag nor the default
  // character test, and never loses a character.
  bool utf8 = codePage == CP_UTF8;
  DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultArg = utf8 ? nullptr : &usedDefault;
  int length = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()),
                                   nullptr, 0, nullptr, usedDefaultArg);
  if (length <= 0 || usedDefault) return false;
  bytes.resize(static_cast<size_t>(length));
  return WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()),
                             bytes.data(), length, nullptr, usedDefaultArg) == length &&
         !usedDefault;
}

}  // namespace

bool OpenFile(const std::string& name, TFile& file, uint32_t& errorNumber) {
  file.Handle = -1;
  std::wstring wide;
  if (name.empty() || !ToWide(name, wide)) {
    errorNumber = ERROR_INVALID_NAME;
    return false;
  }
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errorNumber = GetLastError();
    return false;
  }
  file.Handle = reinterpret_cast<intptr_t>(handle);
  return true;
}

int64_t ReadBlock(TFile& file, void* buffer, size_t size, uint32_t& errorNumber) {
  if (file.Handle == -1) {
    errorNumber = ERROR_INVALID_HANDLE;
    return -1;
  }
  // ReadFile takes a 32-bit count; callers read far smaller blocks.
  DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(file.Handle), buffer, wanted, &got, nullptr)) {
    DWORD error = GetLastError();
    // The writing end of a pipe has closed: that is the end of the data.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    errorNumber = error;
    return -1;
  }
  return got;
}

void CloseFile(TFile& file) {
  if (file.Handle != -1) CloseHandle(reinterpret_cast<HANDLE>(file.Handle));
  file.Handle = -1;
}

int64_t RegularFileSize(TFile& file) {
  if (file.Handle == -1) return -1;
  HANDLE handle = reinterpret_cast<HANDLE>(file.Handle);
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) return -1;
  return size.QuadPart;
}

bool IsRegularFile(const std::string& name) {
  std::wstring wide;
  if (name.empty() || !ToWide(name, wide)) return false;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool IsDirectory(const std::string& name) {
  std::wstring wide;
  if (name.empty() || !ToWide(name, wide)) return false;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void ListDirectory(const std::string& dir, std::string_view pattern,
                   const std::function<void(const TDirEntry&)>& visit) {
  std::string search = dir;
  if (!search.empty() && search.back() != '\\' && search.back() != '/' && search.back() != ':') {
    search += '\\';
  }
  search.append(pattern);
  std::wstring wide;
  if (!ToWide(search, wide)) return;

  WIN32_FIND_DATAW found;
  HANDLE find =
      FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    DWORD attributes = found.dwFileAttributes;
    if ((attributes & kSpecialAttributes & ~kSearchAttributes) != 0) continue;
    TDirEntry entry;
    // A name with no exact form in the code page could not be opened by
    // its byte name; it is left out.
    if (!ToBytes(found.cFileName, entry.Name)) continue;
    // The system's own matching is looser (it also tries short 8.3 names,
    // and a trailing '?' may match nothing), so every name is checked again.
    if (!MatchesPattern(entry.Name, pattern)) continue;
    entry.Size = static_cast<int64_t>((static_cast<uint64_t>(found.nFileSizeHigh) << 32) |
                                      found.nFileSizeLow);
    entry.Hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    entry.Regular = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    visit(entry);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

std::string ProgramPath() {
  std::wstring wide(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
    if (length == 0) return {};
    if (length < wide.size()) {
      wide.resize(length);
      break;
    }
    // Cut short: try again with a larger buffer.
    if (wide.size() >= 32768) return {};
    wide.resize(wide.size() * 2);
  }
  std::string bytes;
  if (!ToBytes(wide, bytes)) return {};
  return bytes;
}

bool IsRegularFile(const TFile& file) {
  return file.Handle != -1 && GetFileType(reinterpret_cast<HANDLE>(file.Handle)) == FILE_TYPE_DISK;
}
