/*
 * Reads modification times and the clock from the system as seconds and nanoseconds, and asks
 * localtime_r for the zone offset at that same moment, so summer time follows the file's date and
 * not today's.
 */
#include <sys/stat.h>

#include <ctime>

#include "platform/file_time.h"

namespace {

// The local zone's offset at the moment, as localtime gives it.
int32_t ZoneMinutesAt(int64_t seconds) {
  const time_t at = static_cast<time_t>(seconds);
  struct tm local {};
  // Without a local time the moment counts as UTC.
  if (::localtime_r(&at, &local) == nullptr) return 0;
  // tm_gmtoff is in seconds east of UTC: 7200 gives 120, -12600 gives -210.
  return static_cast<int32_t>(local.tm_gmtoff / 60);
}

}  // namespace

bool FileChangedAt(const TFile& file, TFileTime& time) {
  struct stat info {};
  if (file.Handle < 0 || ::fstat(static_cast<int>(file.Handle), &info) != 0) return false;
  time.Seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  time.Nanoseconds = static_cast<int32_t>(info.st_mtim.tv_nsec);
  time.ZoneMinutes = ZoneMinutesAt(time.Seconds);
  return true;
}

TFileTime TimeNow() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  TFileTime time;
  time.Seconds = static_cast<int64_t>(now.tv_sec);
  time.Nanoseconds = static_cast<int32_t>(now.tv_nsec);
  time.ZoneMinutes = ZoneMinutesAt(time.Seconds);
  return time;
}

bool FileStampOf(const std::string& name, TFileStamp& stamp) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return false;
  // ZoneMinutes is left alone, as comparing stamps ignores it.
  stamp.Size = static_cast<int64_t>(info.st_size);
  stamp.Changed.Seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  stamp.Changed.Nanoseconds = static_cast<int32_t>(info.st_mtim.tv_nsec);
  return true;
}
