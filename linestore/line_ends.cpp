#include "linestore/line_ends.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bit i set when bytes[i] is a line feed or a return. Reads all 64 bytes.
inline uint64_t Marks(const uint8_t* bytes) {
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8(static_cast<char>(kLineFeed));
  const __m128i ret = _mm_set1_epi8(static_cast<char>(kReturn));
  uint64_t marks = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, feed), _mm_cmpeq_epi8(v, ret));
    marks |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(hit))) << (16 * part);
  }
  return marks;
#else
  uint64_t marks = 0;
  for (size_t i = 0; i < 64; ++i) {
    const uint8_t c = bytes[i];
    if (IsLineEnd(c)) marks |= uint64_t{1} << i;
  }
  return marks;
#endif
}

}  // namespace

uint64_t LineMarks(const uint8_t* bytes) { return Marks(bytes); }

void MarkLineWords(const uint8_t* bytes, size_t words, uint64_t* marks) {
  for (size_t w = 0; w < words; ++w) marks[w] = Marks(bytes + 64 * w);
}

void CountLines(TLineCounter& counter, const uint8_t* bytes, size_t size) {
  size_t from = 0;
  if (counter.Pending != 0 && size > 0) {
    if (bytes[0] == counter.Pending) from = 1;
    counter.Pending = 0;
  }
  // Where the last line that starts in this piece starts; size + 1 while
  // the line begun before it goes on.
  size_t start = counter.Unended ? size + 1 : from;
  int64_t lines = counter.Lines;
  size_t taken = SIZE_MAX;  // the partner taken with the line end before it
  for (size_t word = 0; word < size; word += 64) {
    uint64_t bits;
    if (size - word >= 64) {
      bits = Marks(bytes + word);
    } else {
      // The last bytes, short of a word: nothing after them is read.
      uint8_t copy[64] = {};
      std::memcpy(copy, bytes + word, size - word);
      bits = Marks(copy);
    }
    if (word == 0) bits &= ~uint64_t{0} << from;
    while (bits != 0) {
      const size_t at = word + static_cast<size_t>(std::countr_zero(bits));
      bits &= bits - 1;
      if (at == taken) continue;
      ++lines;
      const uint8_t partner = LineEndPartner(bytes[at]);
      size_t next = at + 1;
      if (next == size) {
        counter.Pending = partner;
      } else if (bytes[next] == partner) {
        taken = next++;
      }
      start = next;
    }
  }
  counter.Lines = lines;
  if (start <= size) {
    counter.Unended = start < size;
    // A line end at the piece's end leaves its pair to the next byte.
    const uint8_t pending = start == size ? counter.Pending : 0;
    counter.Start = TLineStart{counter.Fed + static_cast<int64_t>(start), lines, pending};
  }
  counter.Fed += static_cast<int64_t>(size);
}
