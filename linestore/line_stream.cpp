// TLineStream: a file read a piece at a time on a thread of its own, each
// piece's lines taken as LoadFile takes them (loader_lines.cpp) into a list
// of the piece's own, which the list's owner joins to its list.
#include "linestore/line_stream.h"

#include <algorithm>
#include <system_error>

#include "linestore/lines.h"
#include "linestore/loader.h"
#include "linestore/loader_state.h"

namespace {

// A piece is handed over once its chunk of nodes has room for fewer lines.
constexpr size_t kLeastRoom = 4096;
// Bytes of the file the first piece holds at most.
constexpr size_t kFirstPiece = 1024 * 1024;

}  // namespace

struct TLineStream::TReading {
  TRecordList Staging;    // the lines of the piece being read
  void* Owned = nullptr;  // the blocks made since the last piece
  TLoad Load{Staging, nullptr, {}};
};

int64_t LinesExpected(const TStreamSeen& seen) {
  if (seen.Whole || seen.Bytes <= 0 || seen.Size <= seen.Bytes) return seen.Lines;
  const double scaled = static_cast<double>(seen.Lines) * static_cast<double>(seen.Size) /
                        static_cast<double>(seen.Bytes) * 1.02;
  return std::max(seen.Lines, static_cast<int64_t>(scaled));
}

TLineStream::TLineStream() = default;

TLineStream::~TLineStream() { Stop(); }

TResult TLineStream::Start(const std::string& name, const TStreamWays& ways, uint32_t& error) {
  Ways = ways;
  Ways.Piece = std::max<size_t>(Ways.Piece, 1);
  Reading = std::make_unique<TReading>();
  Init(Reading->Staging, sizeof(TLineEntry));
  Reading->Staging.Nodes.Big = Ways.Piece >= kReadPiece ? 1 : 0;
  TLoad& load = Reading->Load;
  uint32_t openError = 0;
  switch (OpenFile(name, load.File, openError)) {
    case TOpenResult::Opened:
      break;
    case TOpenResult::Failed:
      error = openError;
      Reading.reset();
      return TResult::LdErr;
    case TOpenResult::Device:
      Reading.reset();
      return TResult::Device;
  }
  load.RegularSize = RegularFileSize(load.File);
  Size = std::max<int64_t>(load.RegularSize, 0);
  load.OwnedAt = &Reading->Owned;
  // The first block, made here so that OffsetOf knows it from the start:
  // a regular file's holds the whole file.
  if (!NextBlock(load)) {
    CloseFile(load.File);
    Reading.reset();
    return TResult::NoMem;
  }
  FirstBytes = load.Data + 1;
  FirstSize = load.Capacity - 1;
  try {
    Thread = std::thread([this] { Read(); });
  } catch (const std::system_error&) {
    Read();  // no thread to be had: every piece is read now
  }
  return TResult::Ok;
}

void TLineStream::Read() {
  TLoad& load = Reading->Load;
  TRecordList& staging = Reading->Staging;
  const size_t chunk = std::min(Ways.Piece, kReadPiece);
  int64_t read = 0;    // bytes read from the file
  int64_t handed = 0;  // bytes of the lines handed over
  TResult result = TResult::Ok;
  bool going = true;
  bool atEnd = false;
  while (going && !atEnd) {
    if (load.End == load.Capacity && !NextBlock(load)) {
      result = TResult::NoMem;
      break;
    }
    const size_t want = std::min(chunk, load.Capacity - load.End);
    // The block is the load's own: nothing is mapped here.
    uint8_t* into = const_cast<uint8_t*>(load.Data) + load.End;
    int64_t got;
    if (Ways.FailAt >= 0 && read + static_cast<int64_t>(want) > Ways.FailAt) {
      got = -1;
      load.Error = kLateReadError;
    } else {
      got = ReadBlock(load.File, into, want, load.Error);
    }
    if (got < 0) {
      // A read that fails loses the unfinished line.
      result = TakeLines(load, false) ? TResult::LdErr : TResult::NoMem;
      break;
    }
    read += got;
    atEnd = got == 0;
    // The bytes read are taken a step at a time: a step of n bytes ends at
    // most n lines, so a step no larger than the room left in the piece's
    // chunk of nodes keeps each piece's nodes in one chunk (on huge pages,
    // filled), and the piece is handed over once that room runs low.
    const size_t readEnd = load.End + static_cast<size_t>(got);
    do {
      if (PoolRoom(staging.Nodes) < kLeastRoom && staging.Count > 0) {
        handed = read - static_cast<int64_t>(readEnd - load.LineStart);
        going = HandOver(handed, false, TResult::Ok);
        if (!going) break;
      }
      const size_t step =
          std::min(readEnd - load.End, std::max<size_t>(PoolRoom(staging.Nodes), 1));
      load.End += step;
      load.MarkedWord = SIZE_MAX;  // the last word marked may have grown
      if (!TakeLines(load, atEnd && load.End == readEnd)) {
        result = TResult::NoMem;
        going = false;
        break;
      }
    } while (load.End < readEnd);
    if (!going || StopRead.load() != 0) break;
    const int64_t covered = read - static_cast<int64_t>(load.End - load.LineStart);
    // The first piece is small, so that the first screen waits little.
    const auto piece =
        static_cast<int64_t>(handed == 0 ? std::min(Ways.Piece, kFirstPiece) : Ways.Piece);
    if (!atEnd && covered - handed >= piece && staging.Count > 0) {
      going = HandOver(covered, false, TResult::Ok);
      handed = covered;
    }
  }
  HandOver(read - static_cast<int64_t>(load.End - load.LineStart), true, result);
  CloseFile(load.File);
  // Lines of a piece that was refused (Stop came first) go with it.
  staging.Owned = Reading->Owned;
  Reading->Owned = nullptr;
  FreeLines(staging);
}

bool TLineStream::HandOver(int64_t bytes, bool last, TResult result) {
  TRecordList& staging = Reading->Staging;
  TPiece piece;
  piece.Lines = staging;
  piece.Lines.Owned = Reading->Owned;
  piece.Bytes = bytes;
  piece.Utf8 = Reading->Load.Utf8;
  // The staging list starts afresh; its nodes' memory went with the piece.
  staging.Nodes = TBlockPool{};
  Init(staging, sizeof(TLineEntry));
  staging.Nodes.Big = Ways.Piece >= kReadPiece ? 1 : 0;
  Reading->Owned = nullptr;
  std::unique_lock<std::mutex> hold(Lock);
  if (Stopping) {
    hold.unlock();
    FreeLines(piece.Lines);
    return false;
  }
  if (piece.Lines.Count > 0 || piece.Lines.Owned != nullptr) {
    Pieces.push_back(piece);
  } else {
    FreeLines(piece.Lines);
  }
  if (last) {
    ReadDone = 1;
    Failed = result;
    FailError = Reading->Load.Error;
  }
  Changed.notify_all();
  if (Ways.OnDemand && !last) {
    Changed.wait(hold, [this] { return Stopping || (Pieces.empty() && Wanted); });
  }
  return Stopping == 0;
}

bool TLineStream::Grow(TRecordList& list, int64_t rows) {
  std::unique_lock<std::mutex> hold(Lock);
  while (true) {
    while (!Pieces.empty() && list.Count < rows && !Stopping) {
      TPiece& piece = Pieces.front();
      Joined.Lines += piece.Lines.Count;
      Joined.Bytes = piece.Bytes;
      Joined.Utf8 = piece.Utf8;
      JoinList(list, piece.Lines);
      Pieces.pop_front();
    }
    if (Pieces.empty() && ReadDone && Failed == TResult::Ok && !Stopping) Joined.Whole = 1;
    if (Stopping) return false;
    if (list.Count >= rows || Joined.Whole) {
      Wanted = 0;
      return true;
    }
    if (ReadDone && Pieces.empty()) return false;  // loading failed
    Wanted = 1;
    Changed.notify_all();
    Changed.wait(hold);
  }
}

TResult TLineStream::Result() const {
  std::lock_guard<std::mutex> hold(Lock);
  return Failed;
}

uint32_t TLineStream::Error() const {
  std::lock_guard<std::mutex> hold(Lock);
  return FailError;
}

TStreamSeen TLineStream::Seen() const {
  std::lock_guard<std::mutex> hold(Lock);
  TStreamSeen seen = Joined;
  seen.Size = Size;
  return seen;
}

int64_t TLineStream::OffsetOf(const uint8_t* chars) const {
  if (FirstBytes == nullptr || chars < FirstBytes || chars >= FirstBytes + FirstSize) return Size;
  return chars - FirstBytes;
}

void TLineStream::Stop() {
  StopRead = 1;
  {
    std::lock_guard<std::mutex> hold(Lock);
    Stopping = 1;
    Changed.notify_all();
  }
  if (Thread.joinable()) Thread.join();
  std::lock_guard<std::mutex> hold(Lock);
  for (TPiece& piece : Pieces) FreeLines(piece.Lines);
  Pieces.clear();
}
