#include "driver/raw_file.h"

#include <algorithm>
#include <cstring>

#include "linestore/heap.h"
#include "platform/files.h"

namespace {

constexpr size_t kFirstBlock = 64 * 1024;

// A larger block holding what was read so far; false when memory ran out.
bool Grow(TRawFile& raw, size_t capacity) {
  auto* bytes = static_cast<uint8_t*>(HeapAlloc(capacity));
  if (bytes == nullptr) return false;
  if (raw.Size > 0) std::memcpy(bytes, raw.Block, raw.Size);
  if (raw.Block != nullptr) HeapFree(raw.Block, raw.Capacity);
  raw.Block = bytes;
  raw.Bytes = bytes;
  raw.Capacity = capacity;
  return true;
}

}  // namespace

TRawFile::~TRawFile() {
  if (Block != nullptr) HeapFree(Block, Capacity);
  if (Map.Bytes != nullptr) UnmapFile(Map);
}

TResult ReadRawFile(const std::string& name, TRawFile& raw, uint32_t& error,
                    TLoadProgress* progress) {
  TFile file;
  switch (OpenFile(name, file, error)) {
    case TOpenResult::Opened:
      break;
    case TOpenResult::Failed:
      return TResult::LdErr;
    case TOpenResult::Device:
      return TResult::Device;
  }
  if (progress != nullptr) progress->Started(name);
  const TResult result = ReadOpenedFile(name, file, raw, error);
  if (progress != nullptr) progress->Ended(result, error);
  return result;
}

TResult ReadOpenedFile(const std::string& name, TFile& file, TRawFile& raw, uint32_t& error) {
  // Standard input has no time of its own in a diff's header: the time now.
  if (name == kStandardInputName || !FileChangedAt(file, raw.Changed)) raw.Changed = TimeNow();
  const int64_t size = RegularFileSize(file);
  if (size > 0 && MapFile(file, raw.Map)) {
    raw.Bytes = raw.Map.Bytes;
    raw.Size = raw.Map.Size;
    CloseFile(file);
    return TResult::Ok;
  }
  // A regular file's block holds it and one byte more, so that the read that
  // finds its end needs no other block.
  size_t next = size >= 0 ? static_cast<size_t>(size) + 1 : kFirstBlock;
  TResult result = TResult::Ok;
  for (;;) {
    if (raw.Size == raw.Capacity) {
      if (!Grow(raw, std::max(next, raw.Capacity * 2))) {
        result = TResult::NoMem;
        break;
      }
    }
    const int64_t got = ReadBlock(file, raw.Block + raw.Size, raw.Capacity - raw.Size, error);
    if (got < 0) {
      result = TResult::LdErr;
      break;
    }
    if (got == 0) break;
    raw.Size += static_cast<size_t>(got);
    next = raw.Capacity * 2;
  }
  CloseFile(file);
  return result;
}
