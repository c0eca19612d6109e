// LoadFile and FreeLines: a file becomes a line list in one pass over its
// bytes, line by line through the line reader. A line keeps its first 255
// characters, and the whole text of a longer line is kept aside for
// comparing. Texts come from the text store and nodes from the list's pool,
// so a million lines cost a few large allocations.
#include <cstring>
#include <string>

#include "linestore/heap.h"
#include "linestore/linereader.h"
#include "linestore/lines.h"
#include "linestore/longlines.h"

namespace {

// Keeps the whole text of a cut line: the builder's heap block that holds
// it is taken over as it stands, a line lying elsewhere is copied into a
// block of its own.
bool KeepWhole(TLineReader& reader, std::string_view line, const uint8_t* text) {
  size_t capacity = 0;
  uint8_t* data = TakeLineBlock(reader, line, capacity);
  if (data == nullptr) {
    data = static_cast<uint8_t*>(HeapAlloc(line.size()));
    if (data == nullptr) return false;
    std::memcpy(data, line.data(), line.size());
    capacity = line.size();
  }
  if (KeepWholeLine(text, data, line.size(), capacity)) return true;
  HeapFree(data, capacity);
  return false;
}

// Stores one complete line (only its first 255 bytes go into the list).
// False when memory ran out; nothing is kept of the line then.
bool StoreLine(TRecordList& list, TLineReader& reader, std::string_view line) {
  size_t stored = line.size() > kMaxLine ? kMaxLine : line.size();
  TLineEntry entry{
      lmSame, NewText(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint8_t>(stored))};
  if (entry.Text == nullptr) return false;
  if (line.size() > kMaxLine && !KeepWhole(reader, line, entry.Text)) {
    FreeText(entry.Text);
    return false;
  }
  if (!Append(list, &entry)) {
    ForgetWholeLine(entry.Text);
    FreeText(entry.Text);
    return false;
  }
  return true;
}

}  // namespace

TResult LoadFile(TRecordList& list, const std::string& name, TLoadProgress* progress) {
  TLineReader reader;
  TResult result = OpenLines(reader, name);
  if (result != TResult::Ok) return result;
  if (progress != nullptr) progress->Started(name);

  // Whatever the list held before is released, texts included.
  FreeLines(list);
  std::string_view line;
  TLineStep step;
  while ((step = NextLine(reader, line)) == lsLine) {
    if (!StoreLine(list, reader, line)) {
      step = lsNoMem;
      break;
    }
    if (progress != nullptr) progress->LinesRead(list.Count);
  }
  if (step == lsNoMem) result = TResult::NoMem;
  if (step == lsError) result = TResult::LdErr;
  if (progress != nullptr) progress->Ended(result, reader.Error);
  CloseLines(reader);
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
