// Folder walking on Win32: FindFirstFileExW over the folder's \\?\ form.
// A reparse point is never followed: a symbolic link or a junction is a
// link, its target read from its reparse data.
#include <windows.h>
#include <winioctl.h>

#include <cstddef>
#include <cstring>

#include "platform/folders.h"
#include "platform/wide_names_win32.h"

const bool kNamesIgnoreCase = true;

namespace {

constexpr DWORD kTagSymlink = 0xA000000CL;     // IO_REPARSE_TAG_SYMLINK
constexpr DWORD kTagMountPoint = 0xA0000003L;  // IO_REPARSE_TAG_MOUNT_POINT (a junction)

int64_t Seconds(const FILETIME& time) {
  const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

// The substitute name of a link's reparse data, as UTF-8; empty when it
// cannot be read.
std::string LinkTarget(const std::wstring& wide) {
  HANDLE link = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (link == INVALID_HANDLE_VALUE) return {};
  std::vector<unsigned char> data(16 * 1024);
  DWORD got = 0;
  const BOOL read = DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                    static_cast<DWORD>(data.size()), &got, nullptr);
  CloseHandle(link);
  if (!read || got < 20) return {};
  // The header: tag, data length, reserved; then the name offsets and
  // lengths (in bytes), for a symbolic link its flags, then the names.
  DWORD tag;
  std::memcpy(&tag, data.data(), sizeof tag);
  USHORT offsets[4];
  std::memcpy(offsets, data.data() + 8, sizeof offsets);
  const size_t names = tag == kTagSymlink ? 20 : tag == kTagMountPoint ? 16 : 0;
  if (names == 0) return {};
  const size_t start = names + offsets[2];  // the print name
  const size_t length = offsets[3];
  if (start + length > got) return {};
  std::wstring text(length / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data.data() + start, text.size() * sizeof(wchar_t));
  std::string bytes;
  return Utf8Name(text, bytes) ? bytes : std::string();
}

}  // namespace

TListResult ListFolder(const std::string& folder, std::vector<TFolderEntry>& entries,
                       uint32_t& errorNumber) {
  entries.clear();
  std::wstring wide;
  if (!WideName(folder, wide)) {
    errorNumber = ERROR_INVALID_NAME;
    return TListResult::lrFailed;
  }
  if (!wide.empty() && wide.back() != L'\\') wide += L'\\';
  const std::wstring search = wide + L"*";
  WIN32_FIND_DATAW found;
  HANDLE find =
      FindFirstFileExW(search.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    errorNumber = GetLastError();
    if (errorNumber == ERROR_FILE_NOT_FOUND) return TListResult::lrListed;  // an empty drive
    return TListResult::lrFailed;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    TFolderEntry entry;
    // A name with a lone surrogate has no UTF-8 form: it is left out.
    if (!Utf8Name(name, entry.Name)) continue;
    const DWORD attributes = found.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        (found.dwReserved0 == kTagSymlink || found.dwReserved0 == kTagMountPoint)) {
      entry.Kind = TEntryKind::ekLink;
      entry.LinkTarget = LinkTarget(wide + std::wstring(name));
      entry.Size = static_cast<int64_t>(entry.LinkTarget.size());
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      entry.Kind = TEntryKind::ekFolder;
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
      entry.Kind = TEntryKind::ekOther;
    } else {
      entry.Kind = TEntryKind::ekFile;
      entry.Size = static_cast<int64_t>((static_cast<uint64_t>(found.nFileSizeHigh) << 32) |
                                        found.nFileSizeLow);
    }
    entry.ChangedAt = Seconds(found.ftLastWriteTime);
    entries.push_back(std::move(entry));
  } while (FindNextFileW(find, &found));
  const DWORD ended = GetLastError();
  FindClose(find);
  if (ended != ERROR_NO_MORE_FILES) {
    errorNumber = ended;
    return TListResult::lrFailed;
  }
  return TListResult::lrListed;
}

uint8_t LookAtEntry(const std::string& name, int64_t& size, int64_t& changedAt) {
  std::wstring wide;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!WideName(name, wide) || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
    return 0;
  size =
      static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  changedAt = Seconds(data.ftLastWriteTime);
  return 1;
}

std::string PairingKey(std::string_view name) {
  std::wstring wide;
  std::string bytes(name);
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return bytes;
  wide.resize(static_cast<size_t>(length));
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                      length);
  // The file system's own fold: upper case, letter by letter, without a
  // locale's rules.
  CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  std::string key;
  return Utf8Name(wide, key) ? key : bytes;
}
