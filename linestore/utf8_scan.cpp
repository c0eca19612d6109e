#include "linestore/utf8_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define LTW_UTF8_SSSE3 1
#endif

namespace {

// --- Byte by byte -------------------------------------------------------------
// A shift-based automaton: a state is a multiple of 6, and kUtf8.Next[byte]
// holds, for each state s, the next state in its bits s..s+5: one table
// load (independent of the state) and one shift a byte.
enum : uint32_t {
  kAccept = 0,    // between characters
  kNeed1 = 6,     // one continuation byte to come
  kNeed2 = 12,    // two to come
  kNeed3 = 18,    // three to come
  kAfterE0 = 24,  // A0..BF must come (no overlong three-byte form)
  kAfterED = 30,  // 80..9F must come (no surrogate)
  kAfterF0 = 36,  // 90..BF must come (no overlong four-byte form)
  kAfterF4 = 42,  // 80..8F must come (nothing past U+10FFFF)
  kError = 48,
};

struct TUtf8Table {
  uint64_t Next[256];
  constexpr TUtf8Table() : Next() {
    auto set = [this](int first, int last, uint32_t from, uint32_t to) {
      for (int b = first; b <= last; ++b) {
        Next[b] = (Next[b] & ~(uint64_t{63} << from)) | (uint64_t{to} << from);
      }
    };
    for (int b = 0; b < 256; ++b) {
      for (uint32_t state = 0; state <= kError; state += 6) Next[b] |= uint64_t{kError} << state;
    }
    set(0x00, 0x7F, kAccept, kAccept);
    set(0x80, 0xBF, kNeed1, kAccept);
    set(0x80, 0xBF, kNeed2, kNeed1);
    set(0x80, 0xBF, kNeed3, kNeed2);
    set(0xA0, 0xBF, kAfterE0, kNeed1);
    set(0x80, 0x9F, kAfterED, kNeed1);
    set(0x90, 0xBF, kAfterF0, kNeed2);
    set(0x80, 0x8F, kAfterF4, kNeed2);
    set(0xC2, 0xDF, kAccept, kNeed1);
    set(0xE0, 0xE0, kAccept, kAfterE0);
    set(0xE1, 0xEC, kAccept, kNeed2);
    set(0xED, 0xED, kAccept, kAfterED);
    set(0xEE, 0xEF, kAccept, kNeed2);
    set(0xF0, 0xF0, kAccept, kAfterF0);
    set(0xF1, 0xF3, kAccept, kNeed3);
    set(0xF4, 0xF4, kAccept, kAfterF4);
  }
};

constexpr TUtf8Table kUtf8;

#if LTW_UTF8_SSSE3
// --- Sixteen bytes at a time --------------------------------------------------
// Each byte is judged with the one before it by three table look-ups on
// their high and low halves, whose flags agree only where the pair can
// occur in valid UTF-8; a byte that must be the third or fourth of a
// sequence is checked against the lead two or three bytes back. (The method
// of Keiser and Lemire, "Validating UTF-8 in less than one instruction per
// byte", 2021.)
constexpr uint8_t kTooShort = 1 << 0;   // a lead byte not followed by a continuation byte
constexpr uint8_t kTooLong = 1 << 1;    // a continuation byte after ASCII
constexpr uint8_t kOverlong3 = 1 << 2;  // E0 80..9F
constexpr uint8_t kTooLarge = 1 << 3;   // F4 90..BF, F5..FF
constexpr uint8_t kSurrogate = 1 << 4;  // ED A0..BF
constexpr uint8_t kOverlong2 = 1 << 5;  // C0, C1
constexpr uint8_t kTooLarge1000 = 1 << 6;
constexpr uint8_t kOverlong4 = 1 << 6;  // F0 80..8F
constexpr uint8_t kTwoConts = 1 << 7;   // two continuation bytes
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("ssse3"))) inline __m128i Table(const uint8_t (&t)[16]) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
}

constexpr uint8_t kByte1High[16] = {kTooLong,
                                    kTooLong,
                                    kTooLong,
                                    kTooLong,
                                    kTooLong,
                                    kTooLong,
                                    kTooLong,
                                    kTooLong,
                                    kTwoConts,
                                    kTwoConts,
                                    kTwoConts,
                                    kTwoConts,
                                    kTooShort | kOverlong2,
                                    kTooShort,
                                    kTooShort | kOverlong3 | kSurrogate,
                                    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
constexpr uint8_t kByte1Low[16] = {kCarry | kOverlong3 | kOverlong2 | kOverlong4,
                                   kCarry | kOverlong2,
                                   kCarry,
                                   kCarry,
                                   kCarry | kTooLarge,
                                   kCarry | kTooLarge | kTooLarge1000,
                                   kCarry | kTooLarge | kTooLarge1000,
                                   kCarry | kTooLarge | kTooLarge1000,
                                   kCarry | kTooLarge | kTooLarge1000,
                                   kCarry | kTooLarge | kTooLarge1000,
                                   kCarry | kTooLarge | kTooLarge1000,
                                   kCarry | kTooLarge | kTooLarge1000,
                                   kCarry | kTooLarge | kTooLarge1000,
                                   kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
                                   kCarry | kTooLarge | kTooLarge1000,
                                   kCarry | kTooLarge | kTooLarge1000};
constexpr uint8_t kByte2High[16] = {
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort};

struct TVectorScan {
  __m128i Previous;
  __m128i Error;
  int High;
};

// Judges one block of sixteen bytes after the block before it.
__attribute__((target("ssse3"))) inline void ScanBlock(TVectorScan& scan, __m128i input) {
  const int top = _mm_movemask_epi8(input);
  scan.High |= top;
  if (top == 0 && _mm_movemask_epi8(scan.Previous) == 0) {
    scan.Previous = input;  // ASCII after ASCII: nothing to check
    return;
  }
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i prev1 = _mm_alignr_epi8(input, scan.Previous, 15);
  const __m128i b1h =
      _mm_shuffle_epi8(Table(kByte1High), _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble));
  const __m128i b1l = _mm_shuffle_epi8(Table(kByte1Low), _mm_and_si128(prev1, nibble));
  const __m128i b2h =
      _mm_shuffle_epi8(Table(kByte2High), _mm_and_si128(_mm_srli_epi16(input, 4), nibble));
  const __m128i special = _mm_and_si128(_mm_and_si128(b1h, b1l), b2h);
  const __m128i prev2 = _mm_alignr_epi8(input, scan.Previous, 14);
  const __m128i prev3 = _mm_alignr_epi8(input, scan.Previous, 13);
  const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m128i must =
      _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  scan.Error = _mm_or_si128(scan.Error, _mm_xor_si128(must, special));
  scan.Previous = input;
}

__attribute__((target("ssse3"))) TUtf8Scan ScanSsse3(const uint8_t* bytes, size_t length) {
  TVectorScan scan{_mm_setzero_si128(), _mm_setzero_si128(), 0};
  size_t i = 0;
  for (; i + 64 <= length; i += 64) {
    const auto* at = reinterpret_cast<const __m128i*>(bytes + i);
    const __m128i a = _mm_loadu_si128(at);
    const __m128i b = _mm_loadu_si128(at + 1);
    const __m128i c = _mm_loadu_si128(at + 2);
    const __m128i d = _mm_loadu_si128(at + 3);
    // Plain ASCII after a block that ends in ASCII needs no judging: most
    // text is, and it goes four times as fast.
    const bool ascii = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0;
    if (ascii && _mm_movemask_epi8(scan.Previous) == 0) {
      scan.Previous = d;
      continue;
    }
    ScanBlock(scan, a);
    ScanBlock(scan, b);
    ScanBlock(scan, c);
    ScanBlock(scan, d);
  }
  for (; i + 16 <= length; i += 16) {
    ScanBlock(scan, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
  }
  // The rest, and always one block more: the zeros after the text end any
  // sequence still open there as cut short.
  uint8_t tail[16] = {};
  std::memcpy(tail, bytes + i, length - i);
  ScanBlock(scan, _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)));
  if (length - i > 13) ScanBlock(scan, _mm_setzero_si128());
  const bool valid = _mm_movemask_epi8(_mm_cmpeq_epi8(scan.Error, _mm_setzero_si128())) == 0xFFFF;
  return {valid, scan.High != 0};
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

TUtf8Scan ScanUtf8Bytewise(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  uint64_t state = kAccept;
  uint8_t high = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    high |= bytes[i];
    state = (kUtf8.Next[bytes[i]] >> state) & 63;
  }
  return {state == kAccept, (high & 0x80) != 0};
}

TUtf8Scan ScanUtf8(std::string_view text) {
#if LTW_UTF8_SSSE3
  if (HasSsse3()) return ScanSsse3(reinterpret_cast<const uint8_t*>(text.data()), text.size());
#endif
  return ScanUtf8Bytewise(text);
}
