#include <windows.h>

#include <string>

#include "platform/file_time.h"

namespace {

// 100-nanosecond steps from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochSteps = 116444736000000000LL;

// A FILETIME (UTC, 100-nanosecond steps since 1601) as seconds and
// nanoseconds since 1970, in UTC.
TFileTime FromFileTime(const FILETIME& stamp) {
  const int64_t steps = static_cast<int64_t>((static_cast<uint64_t>(stamp.dwHighDateTime) << 32) |
                                             stamp.dwLowDateTime) -
                        kEpochSteps;
  TFileTime time;
  time.Seconds = steps / 10000000;
  time.Nanoseconds = static_cast<int32_t>(steps % 10000000) * 100;
  if (time.Nanoseconds < 0) {
    time.Nanoseconds += 1000000000;
    --time.Seconds;
  }
  return time;
}

// The local zone's offset at the moment (a UTC FILETIME), in minutes, as
// the system's time zone rules give it then, summer time included; 0 when
// the system cannot tell.
int32_t ZoneMinutesAt(const FILETIME& stamp) {
  SYSTEMTIME utc, local;
  FILETIME localStamp;
  if (!FileTimeToSystemTime(&stamp, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
      !SystemTimeToFileTime(&local, &localStamp)) {
    return 0;
  }
  auto steps = [](const FILETIME& t) {
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  // Both stamps are in whole milliseconds after the round through
  // SYSTEMTIME; the offset is whole minutes.
  const int64_t utcSteps = steps(stamp) - steps(stamp) % 10000;
  return static_cast<int32_t>((steps(localStamp) - utcSteps) / 600000000);
}

// A FILETIME as a header's time: UTC seconds and the local zone's offset.
TFileTime LocalFileTime(const FILETIME& stamp) {
  TFileTime time = FromFileTime(stamp);
  time.ZoneMinutes = ZoneMinutesAt(stamp);
  return time;
}

}  // namespace

bool FileChangedAt(const TFile& file, TFileTime& time) {
  if (file.Handle == -1) return false;
  HANDLE handle = reinterpret_cast<HANDLE>(file.Handle);
  FILETIME written;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileTime(handle, nullptr, nullptr, &written))
    return false;
  time = LocalFileTime(written);
  return true;
}

TFileTime TimeNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return LocalFileTime(now);
}

bool FileStampOf(const std::string& name, TFileStamp& stamp) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  if (length <= 0) return false;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return false;
  stamp.Size =
      static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  stamp.Changed = FromFileTime(data.ftLastWriteTime);
  return true;
}
