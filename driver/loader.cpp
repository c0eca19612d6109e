// LoadFile and FreeLines: a file becomes a line list in one pass over its
// bytes. Lines end at CR, LF, CR LF or LF CR (also when the pair is split
// between two reads); a tab becomes eight blanks; a line keeps its first 255
// characters, and the whole text of a longer line is kept aside for
// comparing. Texts come from the text store and nodes from the list's pool,
// so a million lines cost a few large allocations.
#include <chrono>
#include <cstring>
#include <string>

#include "console/console.h"
#include "driver/heap.h"
#include "driver/lines.h"
#include "driver/longlines.h"
#include "platform/files.h"

namespace {

constexpr size_t kBlockSize = 32768;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kTab = 0x09;
constexpr size_t kTabWidth = 8;
constexpr int32_t kSpinnerEvery = 100;
constexpr char kSpinner[4] = {'|', '/', '-', '\\'};
// The spinner is made visible at most this often: fast enough to look
// smooth, and a million lines do not cost ten thousand writes to the screen.
constexpr std::chrono::milliseconds kSpinnerShown{40};

// The line being put together when it does not lie whole in one block (it
// spans two reads, holds tabs, or is longer than a stored line). It holds the
// whole line, tabs expanded; short lines stay in the fixed buffer.
struct TLineBuilder {
  uint8_t* Data;
  size_t Length = 0;
  size_t Capacity = sizeof(Fixed);
  uint8_t Fixed[2 * kMaxLine + 2];

  TLineBuilder() : Data(Fixed) {}
  ~TLineBuilder() { Release(); }
  TLineBuilder(const TLineBuilder&) = delete;
  TLineBuilder& operator=(const TLineBuilder&) = delete;

  bool OnHeap() const { return Data != Fixed; }

  void Release() {
    if (OnHeap()) HeapFree(Data, Capacity);
    Data = Fixed;
    Capacity = sizeof(Fixed);
    Length = 0;
  }

  // Room for `more` further bytes; false when memory runs out.
  bool Reserve(size_t more) {
    if (Capacity - Length >= more) return true;
    size_t wanted = Capacity * 2;
    if (wanted - Length < more) wanted = Length + more;
    auto* bigger = static_cast<uint8_t*>(HeapAlloc(wanted));
    if (bigger == nullptr) return false;
    std::memcpy(bigger, Data, Length);
    if (OnHeap()) HeapFree(Data, Capacity);
    Data = bigger;
    Capacity = wanted;
    return true;
  }

  bool Append(const uint8_t* bytes, size_t count) {
    if (count == 0) return true;
    if (!Reserve(count)) return false;
    std::memcpy(Data + Length, bytes, count);
    Length += count;
    return true;
  }

  bool AppendBlanks(size_t count) {
    if (!Reserve(count)) return false;
    std::memset(Data + Length, ' ', count);
    Length += count;
    return true;
  }
};

struct TLoader {
  TLoader(TRecordList* list, bool progress) : List(list), Progress(progress) {}
  TRecordList* List;
  bool Progress;
  uint8_t Pending = 0;  // the other half of a line-end pair, when a read ended on its first half
  int Spinner = 0;
  std::chrono::steady_clock::time_point Shown = std::chrono::steady_clock::now();
  TLineBuilder Line;
};

// Keeps the whole text of a cut line: the builder's heap block is taken over
// as it stands, a short one is copied into a block of its own.
bool KeepWhole(TLineBuilder& line, const uint8_t* text) {
  if (line.OnHeap()) {
    if (!KeepWholeLine(text, line.Data, line.Length, line.Capacity)) return false;
    line.Data = line.Fixed;
    line.Capacity = sizeof(line.Fixed);
    line.Length = 0;
    return true;
  }
  auto* copy = static_cast<uint8_t*>(HeapAlloc(line.Length));
  if (copy == nullptr) return false;
  std::memcpy(copy, line.Data, line.Length);
  if (KeepWholeLine(text, copy, line.Length, line.Length)) return true;
  HeapFree(copy, line.Length);
  return false;
}

// Stores one complete line of `length` bytes (the whole line; only the first
// 255 are stored). `whole` is the builder holding it when the line is longer
// than that, else nullptr. False when memory ran out; nothing is kept of the
// line then.
bool StoreLine(TLoader& loader, const uint8_t* bytes, size_t length, TLineBuilder* whole) {
  size_t stored = length > kMaxLine ? kMaxLine : length;
  TLineEntry entry{lmSame, NewText(bytes, static_cast<uint8_t>(stored))};
  if (entry.Text == nullptr) return false;
  if (length > kMaxLine && !KeepWhole(*whole, entry.Text)) {
    FreeText(entry.Text);
    return false;
  }
  if (!Append(*loader.List, &entry)) {
    ForgetWholeLine(entry.Text);
    FreeText(entry.Text);
    return false;
  }
  if (loader.Progress && loader.List->Count % kSpinnerEvery == 0) {
    char step[2] = {'\b', kSpinner[loader.Spinner]};
    loader.Spinner = (loader.Spinner + 1) % 4;
    WriteText(std::string_view(step, 2));
    auto now = std::chrono::steady_clock::now();
    if (now - loader.Shown >= kSpinnerShown) {
      FlushOutput();
      loader.Shown = now;
    }
  }
  return true;
}

// Stores the line in the builder and empties it.
bool StoreBuiltLine(TLoader& loader) {
  TLineBuilder& line = loader.Line;
  bool stored = StoreLine(loader, line.Data, line.Length, &line);
  line.Length = 0;
  return stored;
}

// The next byte equal to c in [from, end), or end.
inline const uint8_t* FindByte(const uint8_t* from, const uint8_t* end, uint8_t c) {
  const void* found = std::memchr(from, c, static_cast<size_t>(end - from));
  return found != nullptr ? static_cast<const uint8_t*>(found) : end;
}

// Takes the lines of one block; a line that runs on past the block's end
// stays in the builder. False when memory ran out.
bool TakeLines(TLoader& loader, const uint8_t* p, const uint8_t* end) {
  if (loader.Pending != 0) {
    if (*p == loader.Pending) ++p;
    loader.Pending = 0;
  }
  // The next line feed, return and tab at or after p. Each is searched for
  // again only once p has passed it, so a byte that a block does not hold
  // costs one scan of the block.
  const uint8_t* nextFeed = FindByte(p, end, kLineFeed);
  const uint8_t* nextReturn = FindByte(p, end, kReturn);
  const uint8_t* nextTab = FindByte(p, end, kTab);
  TLineBuilder& line = loader.Line;
  while (p < end) {
    const uint8_t* special = nextFeed < nextReturn ? nextFeed : nextReturn;
    if (nextTab < special) special = nextTab;
    size_t run = static_cast<size_t>(special - p);
    if (special == end) return line.Append(p, run);

    uint8_t c = *special;
    if (c == kTab) {
      if (!line.Append(p, run) || !line.AppendBlanks(kTabWidth)) return false;
      p = special + 1;
      nextTab = FindByte(p, end, kTab);
      continue;
    }

    // A line end. A line lying whole in the block is stored from it directly.
    bool stored = line.Length == 0 && run <= kMaxLine
                      ? StoreLine(loader, p, run, nullptr)
                      : line.Append(p, run) && StoreBuiltLine(loader);
    if (!stored) return false;
    p = special + 1;
    uint8_t partner = c == kReturn ? kLineFeed : kReturn;
    if (p == end) {
      loader.Pending = partner;
      return true;
    }
    if (*p == partner) ++p;
    if (nextFeed < p) nextFeed = FindByte(p, end, kLineFeed);
    if (nextReturn < p) nextReturn = FindByte(p, end, kReturn);
  }
  return true;
}

void WriteProgressStart(const std::string& name) {
  WriteText("\"");
  WriteGlyphs(name);  // a name is shown, never acted on
  WriteText("\"  loading  ");
  FlushOutput();
}

}  // namespace

TResult LoadFile(bool progress, TRecordList& list, const std::string& name) {
  if (!HeapAvailable(kBlockSize)) return NoMem;
  auto* block = static_cast<uint8_t*>(HeapAlloc(kBlockSize));
  if (block == nullptr) return NoMem;
  TFile file;
  uint32_t error = 0;
  if (!OpenFile(name, file, error)) {
    HeapFree(block, kBlockSize);
    return LdErr;
  }
  if (progress) WriteProgressStart(name);

  // Whatever the list held before is released, texts included.
  FreeLines(list);
  TResult result = Ok;
  bool readFailed = false;
  {
    TLoader loader(&list, progress);
    // The file is read as a stream up to its end, so a pipe fed slowly
    // loads completely and a file of whole blocks keeps its last line.
    for (;;) {
      int64_t got = ReadBlock(file, block, kBlockSize, error);
      if (got < 0) {
        readFailed = true;
        break;
      }
      if (got == 0) {
        if (loader.Line.Length > 0 && !StoreBuiltLine(loader)) result = NoMem;
        break;
      }
      if (!TakeLines(loader, block, block + got)) {
        result = NoMem;
        break;
      }
    }
  }

  if (readFailed) {
    result = LdErr;
    if (progress) {
      WriteText("\b Error(" + std::to_string(error) + ")");
      WriteLineEnd();
    }
  } else if (progress) {
    WriteText("\bOk");
    WriteLineEnd();
  }
  CloseFile(file);
  HeapFree(block, kBlockSize);
  return result;
}

void FreeLines(TRecordList& list) {
  // Straight along the links: a million lines are released at every exit.
  if (list.Valid && list.Head != nullptr) {
    TNode* node = list.Head;
    do {
      TLineEntry entry;
      std::memcpy(&entry, NodeRecord(node), sizeof(entry));
      if (entry.Text != nullptr) {
        if (WholeLinesKept() != 0 && entry.Text[0] == kMaxLine) ForgetWholeLine(entry.Text);
        FreeText(entry.Text);
      }
      node = node->Next;
    } while (node != list.Head);
  }
  Clear(list);
}
