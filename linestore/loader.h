// The loader: a file becomes a line list (TLineEntry records, lines.h) in
// one pass over its bytes; and the list's texts released again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "linestore/records.h"
#include "linestore/result.h"
#include "linestore/utf8_scan.h"

// How often a load tells how many lines it has stored.
constexpr int32_t kLinesPerReport = 100;

// What a load tells as it goes, for whoever shows its progress. The line
// store shows nothing itself.
class TLoadProgress {
 public:
  virtual ~TLoadProgress() = default;
  // The file was opened; reading starts.
  virtual void Started(const std::string& name) = 0;
  // Every kLinesPerReport lines stored: `lines` lines so far.
  virtual void LinesRead(int32_t lines) = 0;
  // Reading is over: how it ended, and the system's number for a failed read.
  virtual void Ended(TResult result, uint32_t error) = 0;
};

// Reads a file into the list (which is cleared first), telling `progress`
// (when given) how it goes, and setting `utf8` (when given) to whether the
// file's bytes are valid UTF-8 and hold a multi-byte sequence. Ok, LdErr
// (cannot open or read: `error`, when given, is then set to the system's
// number), Device (a character device, not opened) or NoMem.
TResult LoadFile(TRecordList& list, const std::string& name, TLoadProgress* progress = nullptr,
                 TUtf8Scan* utf8 = nullptr, uint32_t* error = nullptr);

// Where LoadBytes ends lines.
enum class TLineRule : uint8_t {
  Ends,       // the rules of line_ends.h, as LoadFile ends them
  LineFeeds,  // at a line feed only: a return is a character of its line
};

// What LoadBytes saw of the line ends where it ended lines, each 1 or 0.
struct TLineEndsSeen {
  uint8_t Returns = 0;  // a line end held a return (CR, CR LF or LF CR)
  // A line end was a return that does not start a CR LF pair: a lone CR,
  // or the return of an LF CR pair (the line ends that readers splitting
  // at line feeds only take otherwise).
  uint8_t OddReturns = 0;
};

// Takes the lines of bytes already in memory into the list (which is
// cleared first), as LoadFile takes a file's; the entries point into the
// bytes, which must outlive the list's texts. `ends` (when given) is set to
// what the line ends held: with TLineRule::LineFeeds none holds a return.
// Ok or NoMem.
TResult LoadBytes(TRecordList& list, const uint8_t* bytes, size_t size, TLineRule rule,
                  TUtf8Scan* utf8 = nullptr, TLineEndsSeen* ends = nullptr);

// A mapped file of at least twice this many bytes is split into pieces
// that load on threads of their own (8 MiB unless set; tests set less).
void SetLoadPiece(size_t bytes);

// A block of `bytes` bytes linked into a chain of blocks that a list owns
// (its Owned, or a piece's own chain until it joins the list's): the texts
// its entries point into. Released by FreeLines. nullptr when memory runs
// out.
uint8_t* NewOwnedBlock(void*& owned, size_t bytes);

// Releases every entry's text, then clears the list.
void FreeLines(TRecordList& list);
