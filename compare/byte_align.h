// Two files' bytes lined up for the byte view: a list of runs, each either
// bytes of both files compared position by position, or bytes that only one
// file has (inserted there, or deleted from the other). The runs are found
// lazily, a stretch at a time, as far as a caller needs them; they never
// hold a row or a byte each, only one entry per stretch.
//
// Where the bytes differ, the way back in step is the nearest pair of
// places (fewest bytes skipped in both files together) from which 16 bytes
// are equal, looked up through an index of the second file's bytes within
// a window ahead: 64 KiB, doubling while nothing is found, up to 16 MiB.
// Past the largest window the files stay at equal offsets for a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using TBytes = std::span<const uint8_t>;

// Equal bytes that bring two files back in step.
constexpr int64_t kByteMatch = 16;
constexpr int64_t kFirstByteWindow = int64_t{64} << 10;
constexpr int64_t kLastByteWindow = int64_t{16} << 20;

enum class TByteRunKind : uint8_t {
  Both = 0,    // Length bytes of each file, compared position by position
  First = 1,   // Length bytes of the first file only
  Second = 2,  // Length bytes of the second file only
};

// One run: where it starts in each file (a file without bytes in the run
// stands there) and its length.
struct TByteRun {
  int64_t From1 = 0;
  int64_t From2 = 0;
  int64_t Length = 0;
  TByteRunKind Kind = TByteRunKind::Both;
};

struct TByteAlign {
  TBytes File1;
  TBytes File2;
  std::vector<TByteRun> Runs;  // found so far, in order, with no gap between them
  int64_t End1 = 0;            // where the runs found so far end in each file
  int64_t End2 = 0;
  uint8_t Done = 0;  // the runs reach both files' ends
};

// Starts an alignment of the two files' bytes, with no run found yet.
void StartByteAlign(TByteAlign& align, TBytes file1, TBytes file2);

// Finds the next stretch of runs (a run of both files is taken a piece at
// a time and grows as the next piece joins it). False once Done.
bool ExtendByteAlign(TByteAlign& align);

// Extends until every byte of both files is in a run.
void FinishByteAlign(TByteAlign& align);

// The count of leading bytes at which a and b agree, at most n.
int64_t EqualPrefix(const uint8_t* a, const uint8_t* b, int64_t n);

// Whether both files hold the same bytes.
bool SameBytes(TBytes file1, TBytes file2);
