// A regular file loaded a piece at a time on a thread of its own while the
// thread that owns its line list (the comparison) goes on with the lines
// there are: each piece's lines form a list of their own until the owner
// joins them to its list, first piece first, when it needs more lines. The
// bytes are read into blocks of the program's own, never mapped, so a file
// that shrinks meanwhile only ends sooner.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "linestore/records.h"
#include "linestore/result.h"
#include "linestore/utf8_scan.h"

// How the pieces come. The program runs with the defaults; tests change them.
struct TStreamWays {
  size_t Piece = 8 * 1024 * 1024;  // bytes read for a piece (at least one line each)
  // 1: the next piece is read only once every piece read is joined and more
  // lines are wanted (tests slow the load so).
  uint8_t OnDemand = 0;
  // >= 0: the read that would pass this many bytes of the file fails, with
  // kLateReadError (tests: a disk that fails after the first screen).
  int64_t FailAt = -1;
};

// The system's number a read failed on purpose (TStreamWays::FailAt) gives.
constexpr uint32_t kLateReadError = 5;

// What the lines joined so far show.
struct TStreamSeen {
  int64_t Lines = 0;  // lines joined
  int64_t Bytes = 0;  // bytes of the file that the lines joined cover
  int64_t Size = 0;   // the file's size as it was opened
  TUtf8Scan Utf8{true, false};
  uint8_t Whole = 0;  // every line is joined
};

// The lines the whole file will have, as far as the lines joined tell:
// counted where every line is joined, else their count scaled to the
// file's size, a fiftieth more (a number field sized by it rarely has to
// widen again), and never fewer than those joined.
int64_t LinesExpected(const TStreamSeen& seen);

class TLineStream {
 public:
  TLineStream();
  ~TLineStream();
  TLineStream(const TLineStream&) = delete;
  TLineStream& operator=(const TLineStream&) = delete;

  // Opens a regular file and starts reading it on a thread. Ok; LdErr
  // (`error` gets the system's number) or NoMem, with nothing started.
  TResult Start(const std::string& name, const TStreamWays& ways, uint32_t& error);

  // Joins pieces to `list` (this file's lines, its own so far, fillers put
  // among them allowed) until it holds at least `rows` rows or every line,
  // waiting for the pieces still being read. False when loading failed
  // (Result tells how) or Stop was called; the pieces joined stay.
  bool Grow(TRecordList& list, int64_t rows);

  // Every line is joined (known to the list's owner).
  bool Whole() const { return Joined.Whole != 0; }

  // How loading ended: Ok while it goes on or once it is over, else LdErr
  // (Error() the system's number) or NoMem.
  TResult Result() const;
  uint32_t Error() const;

  // The lines joined so far: read by any thread.
  TStreamSeen Seen() const;

  // Where a line's characters lie in the file, for the share compared: the
  // bytes before them, or the file's size for characters not read here.
  int64_t OffsetOf(const uint8_t* chars) const;

  // Stops reading, waits for the thread and releases the pieces not
  // joined. Grow then gives false. The list keeps what was joined.
  void Stop();

 private:
  struct TPiece {
    TRecordList Lines;
    int64_t Bytes = 0;  // bytes of the file through this piece
    TUtf8Scan Utf8{true, false};
  };
  struct TReading;
  void Read();
  bool HandOver(int64_t bytes, bool last, TResult result);

  TStreamWays Ways;
  int64_t Size = 0;
  std::unique_ptr<TReading> Reading;  // the reading thread's: the file, its load
  std::thread Thread;
  std::atomic<uint8_t> StopRead{0};
  // The first block the file is read into: OffsetOf counts from it.
  const uint8_t* FirstBytes = nullptr;
  size_t FirstSize = 0;

  mutable std::mutex Lock;  // guards what follows
  std::condition_variable Changed;
  std::deque<TPiece> Pieces;  // read, not joined yet, in order
  uint8_t ReadDone = 0;       // the reading thread has ended
  uint8_t Stopping = 0;
  uint8_t Wanted = 0;  // the owner waits for a piece
  TResult Failed = TResult::Ok;
  uint32_t FailError = 0;
  TStreamSeen Joined;
};
