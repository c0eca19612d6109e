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

TResult ReadByteFile(const std::string& name, TByteFile& file, uint32_t& error,
                     TLoadProgress* progress) {
  TFile opened;
  switch (OpenFile(name, opened, error)) {
    case TOpenResult::Opened:
      break;
    case TOpenResult::Failed:
      return TResult::LdErr;
    case TOpenResult::Device:
      return TResult::Device;
  }
  if (progress != nullptr) progress->Started(name);
  TResult result = TResult::Ok;
  if (IsRegularFile(opened) && RegularFileSize(opened) > 0 && MapFile(opened, file.Map)) {
    file.Mapped = 1;
    CloseFile(opened);
  } else {
    result = ReadOpenedFile(name, opened, file.Raw, error);
  }
  if (progress != nullptr) progress->Ended(result, error);
  return result;
}

bool LooksBinary(TBytes bytes) {
  const size_t look = std::min(bytes.size(), kBinaryLook);
  return look > 0 && std::memchr(bytes.data(), 0, look) != nullptr;
}
