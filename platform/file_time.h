// When a file last changed, and the time now, as a unified diff's headers
// write them: seconds and nanoseconds since 1970-01-01 UTC and the offset of
// the local time zone at that moment.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

struct TFileTime {
  int64_t Seconds = 0;      // since 1970-01-01 00:00:00 UTC
  int32_t Nanoseconds = 0;  // 0 .. 999999999
  int32_t ZoneMinutes = 0;  // local time minus UTC then, in minutes
};

// The time of the last change of an open file's content; false when the
// system cannot tell (a pipe may have none).
bool FileChangedAt(const TFile& file, TFileTime& time);

// The time now.
TFileTime TimeNow();

// What tells that a file changed on disk: its size and the time of its last
// change, by name.
struct TFileStamp {
  int64_t Size = 0;
  TFileTime Changed;
  friend bool operator==(const TFileStamp& a, const TFileStamp& b) {
    return a.Size == b.Size && a.Changed.Seconds == b.Changed.Seconds &&
           a.Changed.Nanoseconds == b.Changed.Nanoseconds;
  }
};

// The stamp of the file the name names; false when it cannot be looked at
// (it was removed).
bool FileStampOf(const std::string& name, TFileStamp& stamp);
