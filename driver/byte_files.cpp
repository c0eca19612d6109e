/*
 * Hands out a file's raw bytes and judges from their beginning whether they are binary.
 */
#include "driver/byte_files.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kBinaryLook = size_t{64} << 10;

}  // namespace

TBytes TByteFile::Bytes() const { return {Raw.Bytes, Raw.Size}; }

TResult ReadByteFile(const std::string& name, TByteFile& file, uint32_t& error,
                     TLoadProgress* progress) {
  return ReadRawFile(name, file.Raw, error, progress);
}

bool LooksBinary(TBytes bytes) {
  const size_t look = std::min(bytes.size(), kBinaryLook);
  // Empty input is not binary, and memchr is then never called.
  return look > 0 && std::memchr(bytes.data(), 0, look) != nullptr;
}
