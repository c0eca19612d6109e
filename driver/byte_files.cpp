#include "driver/byte_files.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kBinaryLook = size_t{64} << 10;

}  // namespace

TByteFile::~TByteFile() {
  if (Mapped) UnmapFile(Map);
}

TBytes TByteFile::Bytes() const {
  if (Mapped) return {Map.Bytes, Map.Size};
  return {Raw.Bytes, Raw.Size};
}

TResult ReadByteFile(const std::string& name, TByteFile& file, uint32_t& error) {
  if (name != kStandardInputName && IsRegularFile(name)) {
    TFile opened;
    if (OpenFile(name, opened, error) == TOpenResult::Opened) {
      if (RegularFileSize(opened) > 0 && MapFile(opened, file.Map)) file.Mapped = 1;
      CloseFile(opened);
      if (file.Mapped) return TResult::Ok;
    }
  }
  return ReadRawFile(name, file.Raw, error);
}

bool LooksBinary(TBytes bytes) {
  const size_t look = std::min(bytes.size(), kBinaryLook);
  return look > 0 && std::memchr(bytes.data(), 0, look) != nullptr;
}
