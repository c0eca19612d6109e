// The file layer on Win32. Names travel through the program as UTF-8: the
// command line is read as UTF-16 and converted, and every system call takes
// the name converted back to UTF-16. The ANSI code page is never used, so a
// name outside it (Cyrillic on code page 1252, a CJK or emoji name) works,
// and a double-byte code page's trail bytes can never look like a '\'.
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/pattern.h"
#include "platform/wide_names_win32.h"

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

// UTF-8 to UTF-16; false when the bytes are not valid UTF-8.
bool ToWide(std::string_view bytes, std::wstring& wide) {
  wide.clear();
  if (bytes.empty()) return true;
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                   static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<size_t>(length));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                             static_cast<int>(bytes.size()), wide.data(), length) == length;
}

// UTF-16 to UTF-8; false for a lone surrogate, which has no UTF-8 form (a
// name holding one could not be opened again by its converted name).
bool ToBytes(std::wstring_view wide, std::string& bytes) {
  bytes.clear();
  if (wide.empty()) return true;
  int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                                   static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (length <= 0) return false;
  bytes.resize(static_cast<size_t>(length));
  return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                             static_cast<int>(wide.size()), bytes.data(), length, nullptr,
                             nullptr) == length;
}

// Longest name the wide functions take with the \\?\ prefix, in UTF-16 units.
constexpr size_t kMaxWideName = 32767;

bool IsSlash(wchar_t unit) { return unit == L'\\' || unit == L'/'; }

// A drive letter and its colon.
bool HasDrive(std::wstring_view name) {
  return name.size() >= 2 && name[1] == L':' &&
         ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z'));
}

// GetFullPathNameW's full form of a short name (the current directory, a
// drive's current directory, the current drive's root); empty on failure.
std::wstring FullBase(const wchar_t* base) {
  DWORD length = GetFullPathNameW(base, 0, nullptr, nullptr);
  if (length == 0) return {};
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(base, length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return {};
  full.resize(length);
  return full;
}

// The \\?\ form of an absolute name (a drive's root or a server share and
// what follows), its parts joined by '\': "." and empty parts dropped, ".."
// taking back the part before it. Every other part is kept exactly as
// written, trailing dots and blanks included, but for the lone dot that
// ends a name part holding no other dot ("a." is "a" with no extension).
// False for a server name without a share.
bool PrefixedForm(std::wstring_view name, std::wstring& wide) {
  size_t rest;
  if (HasDrive(name)) {
    wide = L"\\\\?\\" + std::wstring(name.substr(0, 2));
    rest = 2;
  } else {
    // \\server\share
    size_t server = 2;
    size_t share = server;
    while (share < name.size() && !IsSlash(name[share])) ++share;
    size_t end = share + 1;
    while (end < name.size() && !IsSlash(name[end])) ++end;
    if (share == server || share >= name.size() || end == share + 1) return false;
    wide = L"\\\\?\\UNC\\" + std::wstring(name.substr(server, share - server)) + L"\\" +
           std::wstring(name.substr(share + 1, end - share - 1));
    rest = end;
  }
  std::vector<std::wstring_view> parts;
  while (rest < name.size()) {
    size_t end = rest;
    while (end < name.size() && !IsSlash(name[end])) ++end;
    std::wstring_view part = name.substr(rest, end - rest);
    rest = end + 1;
    if (part.empty() || part == L".") continue;
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    if (part.size() > 1 && part.back() == L'.' && part.find(L'.') == part.size() - 1) {
      part.remove_suffix(1);
    }
    parts.push_back(part);
  }
  if (parts.empty()) wide += L'\\';
  for (std::wstring_view part : parts) {
    wide += L'\\';
    wide.append(part);
  }
  return true;
}

// A name for the wide functions: converted and given its full \\?\ form
// (\\?\UNC\ for a server share), in which it means the file it names. The
// plain form would make nul.txt, aux.txt, COM1 or CON a device wherever it
// lies, and drop the trailing dots and blanks of a name ("a.txt." and
// "a.txt " would open a.txt); the prefix also lifts the MAX_PATH limit. A
// name with a \\?\ or \\.\ prefix already is left as it is.
bool ToWideName(const std::string& name, std::wstring& wide) {
  if (name.empty() || !ToWide(name, wide)) return false;
  if (PathPrefixLength(name, kWin32NameRules) > 0) return true;
  std::wstring absolute;
  if (wide.size() >= 2 && IsSlash(wide[0]) && IsSlash(wide[1])) {
    absolute = wide;
  } else if (HasDrive(wide) && wide.size() >= 3 && IsSlash(wide[2])) {
    absolute = wide;
  } else {
    // Relative to a drive's current directory (Z:a.txt), to the current
    // drive's root (\a.txt) or to the current directory.
    std::wstring base;
    size_t skip = 0;
    if (HasDrive(wide)) {
      base = FullBase(wide.substr(0, 2).c_str());
      skip = 2;
    } else if (IsSlash(wide[0])) {
      base = FullBase(L"\\");
      skip = 1;
    } else {
      base = FullBase(L".");
    }
    if (base.empty()) return false;
    absolute = base + L"\\" + wide.substr(skip);
  }
  if (!PrefixedForm(absolute, wide)) return false;
  return wide.size() <= kMaxWideName;
}

// The volume and file index of a name; false when it cannot be opened.
bool FileIdentity(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
  std::wstring wide;
  if (!ToWideName(name, wide)) return false;
  HANDLE handle =
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return known;
}

}  // namespace

// The conversions above for the platform's other Win32 files
// (platform/wide_names_win32.h).
bool WideName(const std::string& name, std::wstring& wide) { return ToWideName(name, wide); }
bool Utf8Name(std::wstring_view wide, std::string& bytes) { return ToBytes(wide, bytes); }

bool NameFitsPlatform(const std::string& name) {
  std::wstring wide;
  // Bytes that are no name in the code page are refused when opened.
  if (!ToWide(name, wide)) return true;
  return wide.size() + 8 <= kMaxWideName;
}

bool SameFile(const std::string& name1, const std::string& name2) {
  BY_HANDLE_FILE_INFORMATION info1;
  BY_HANDLE_FILE_INFORMATION info2;
  if (!FileIdentity(name1, info1) || !FileIdentity(name2, info2)) return false;
  return info1.dwVolumeSerialNumber == info2.dwVolumeSerialNumber &&
         info1.nFileIndexHigh == info2.nFileIndexHigh && info1.nFileIndexLow == info2.nFileIndexLow;
}

TOpenResult OpenFile(const std::string& name, TFile& file, uint32_t& errorNumber) {
  file.Handle = -1;
  file.PutBack = -1;
  if (name == kStandardInputName) {
    HANDLE process = GetCurrentProcess();
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(process, GetStdHandle(STD_INPUT_HANDLE), process, &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
      errorNumber = GetLastError();
      return TOpenResult::Failed;
    }
    file.Handle = reinterpret_cast<intptr_t>(copy);
    // Standard input on the console, whose keys the console layer takes raw:
    // while it is read, typed lines are echoed and edited, and Ctrl+Z then
    // ENTER ends them, as at a command prompt.
    DWORD mode = 0;
    if (GetConsoleMode(copy, &mode)) {
      file.PutBack = mode;
      SetConsoleMode(copy, mode | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
    }
    return TOpenResult::Opened;
  }
  std::wstring wide;
  if (!ToWideName(name, wide)) {
    errorNumber = ERROR_INVALID_NAME;
    return TOpenResult::Failed;
  }
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errorNumber = GetLastError();
    return TOpenResult::Failed;
  }
  // A console, a serial port or the null device, named as \\.\CON or
  // \\.\COM1: its reads wait for keys or a line that may never come. A
  // named pipe is read as a stream.
  if (GetFileType(handle) == FILE_TYPE_CHAR) {
    CloseHandle(handle);
    return TOpenResult::Device;
  }
  file.Handle = reinterpret_cast<intptr_t>(handle);
  return TOpenResult::Opened;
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

bool SeekFile(TFile& file, int64_t offset, uint32_t& errorNumber) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  if (!SetFilePointerEx(reinterpret_cast<HANDLE>(file.Handle), to, nullptr, FILE_BEGIN)) {
    errorNumber = GetLastError();
    return false;
  }
  return true;
}

void CloseFile(TFile& file) {
  if (file.Handle != -1) {
    if (file.PutBack >= 0) {
      SetConsoleMode(reinterpret_cast<HANDLE>(file.Handle), static_cast<DWORD>(file.PutBack));
    }
    CloseHandle(reinterpret_cast<HANDLE>(file.Handle));
  }
  file.Handle = -1;
  file.PutBack = -1;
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
  if (!ToWideName(name, wide)) return false;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool IsDirectory(const std::string& name) {
  std::wstring wide;
  if (!ToWideName(name, wide)) return false;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void ListDirectory(const std::string& dir, std::string_view pattern,
                   const std::function<void(const TDirEntry&)>& visit) {
  std::string search = dir;
  if (!search.empty() && !IsPathSeparator(search.back(), kWin32NameRules)) search += '\\';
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
    // A name with a lone surrogate could not be opened by its UTF-8 name;
    // it is left out.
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

std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    std::string bytes;
    // A lone surrogate cannot name a file: the argument is kept as
    // replacement characters, and the file is then not found.
    if (!ToBytes(wide[i], bytes)) {
      int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
      bytes.assign(length > 0 ? static_cast<size_t>(length) : 1, '\0');
      WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, bytes.data(), length, nullptr, nullptr);
      bytes.resize(bytes.size() - 1);
    }
    arguments.push_back(bytes);
  }
  LocalFree(wide);
  return arguments;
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

// Files are read, not mapped: a mapped file cannot be cut short on Win32,
// but another program can still change its bytes under the map, and no
// guard like a lease is offered.
bool MapFile(TFile&, TFileMap& map) {
  map = TFileMap{};
  return false;
}

void UnmapFile(TFileMap& map) { map = TFileMap{}; }

void LetFileGo(const TFileMap&) {}

void LetMapsGo() {}

void WaitFilesLetGo() {}

bool MapLostPages() { return false; }

bool StandardInputClosed() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  return input == nullptr || input == INVALID_HANDLE_VALUE;
}
