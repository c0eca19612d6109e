// The terminal key decoder on any byte stream, fed in pieces of any size as
// reads from a terminal deliver them. It never blocks: whenever it hands
// back no key, its buffer is empty or holds the start of a sequence (which
// the short wait after an ESC then settles), and once no more bytes come,
// it consumes every byte that is left. Decoding one key never reads past
// the bytes it is given and always uses at least one of them.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/keydecode.h"

namespace {

void Fail(const char* what, size_t at) {
  std::fprintf(stderr, "key decoder: %s (at %zu)\n", what, at);
  std::abort();
}

// DecodeKey on exactly these bytes, in a block of their size, so that
// reading one byte too many is caught.
void DecodeExactly(const uint8_t* bytes, size_t size, bool noMoreBytes, size_t at) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
  std::memcpy(copy.get(), bytes, size);
  TKeyCode code = 0;
  size_t used = 0;
  const TKeyMatch match =
      DecodeKey(std::span<const uint8_t>(copy.get(), size), noMoreBytes, code, used);
  if (match == kmPartial) {
    if (noMoreBytes) Fail("a partial key with no more bytes to come", at);
    return;
  }
  if (used < 1 || used > size) Fail("bytes used", at);
}

// Takes keys out of the buffer as the reading loop does; false when it
// wants more bytes.
void TakeKeys(TKeyBuffer& buffer, size_t& taken) {
  for (;;) {
    TKeyCode code = 0;
    bool partial = false;
    const size_t before = buffer.Length;
    std::string text;
    if (KeyBufferTake(buffer, false, code, partial, &text)) {
      if (buffer.Length >= before) Fail("a key that used no byte", taken);
      // A key's text is what it used, and only a character has one.
      if (text.size() > before - buffer.Length) Fail("text longer than the key", taken);
      if (!text.empty() && (static_cast<uint8_t>(text[0]) < 0x20 || (code & 0xFF) == 0)) {
        Fail("text of a key that types none", taken);
      }
      taken += before - buffer.Length;
      continue;
    }
    taken += before - buffer.Length;
    if (buffer.Length != 0 && !partial) Fail("bytes left without a partial sequence", taken);
    if (partial && KeyBufferFree(buffer) == 0) {
      // A buffer full of one unknown sequence is settled at once.
      const size_t full = buffer.Length;
      KeyBufferTake(buffer, true, code, partial);
      if (partial || buffer.Length >= full) Fail("a full buffer is not settled", taken);
      taken += full - buffer.Length;
      continue;
    }
    return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // From every position, on the next bytes (a key is never longer than
  // these, so the cut changes nothing but what counts as partial).
  constexpr size_t kWindow = 32;
  for (size_t at = 0; at < size; ++at) {
    const size_t length = std::min(kWindow, size - at);
    DecodeExactly(data + at, length, false, at);
    DecodeExactly(data + at, length, true, at);
  }

  FuzzedDataProvider in(data, size);
  std::vector<uint8_t> stream;
  std::vector<size_t> pieces;
  while (in.remaining_bytes() > 0) {
    const size_t piece = in.ConsumeIntegralInRange<size_t>(1, 64);
    const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(piece);
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    pieces.push_back(bytes.size());
  }

  TKeyBuffer buffer;
  size_t fed = 0;
  size_t taken = 0;
  for (const size_t piece : pieces) {
    size_t done = 0;
    while (done < piece) {
      const size_t room = std::min(piece - done, KeyBufferFree(buffer));
      if (room == 0) Fail("no room although keys were taken", fed);
      KeyBufferAppend(buffer, std::span<const uint8_t>(stream.data() + fed, room));
      fed += room;
      done += room;
      TakeKeys(buffer, taken);
    }
  }
  // No more bytes come: the short wait ran out, so everything is settled.
  while (buffer.Length > 0) {
    TKeyCode code = 0;
    bool partial = false;
    const size_t before = buffer.Length;
    const bool key = KeyBufferTake(buffer, true, code, partial);
    if (partial) Fail("partial with no more bytes to come", taken);
    if (!key && buffer.Length != 0) Fail("bytes left after settling", taken);
    if (buffer.Length >= before) Fail("no progress", taken);
    taken += before - buffer.Length;
  }
  if (taken != stream.size() || fed != stream.size()) Fail("bytes lost", taken);
  return 0;
}
