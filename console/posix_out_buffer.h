// Fixed-size text buffers of the terminal backend: its output and the
// escape sequences it puts together never allocate, so the way out after
// memory ran out can still write.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

// The bytes for the next flush. A full buffer is written out before more
// goes in.
class TOutBuffer {
 public:
  // spill writes out what a full buffer holds.
  explicit TOutBuffer(void (*spill)(std::string_view bytes)) : SpillTo(spill) {}
  void Append(std::string_view bytes) {
    while (!bytes.empty()) {
      if (Length == Bytes.size()) Spill();
      const size_t count = std::min(bytes.size(), Bytes.size() - Length);
      std::copy_n(bytes.data(), count, Bytes.data() + Length);
      Length += count;
      bytes.remove_prefix(count);
    }
  }
  void Append(size_t count, char ch) {
    for (; count > 0; --count) Append(std::string_view(&ch, 1));
  }
  TOutBuffer& operator+=(std::string_view bytes) {
    Append(bytes);
    return *this;
  }
  TOutBuffer& operator+=(char ch) {
    Append(std::string_view(&ch, 1));
    return *this;
  }
  std::string_view View() const { return {Bytes.data(), Length}; }
  void Clear() { Length = 0; }

 private:
  void Spill() {
    const size_t length = Length;
    Length = 0;
    SpillTo(std::string_view(Bytes.data(), length));
  }
  void (*SpillTo)(std::string_view bytes);
  std::array<char, 65536> Bytes;
  size_t Length = 0;
};

// Capabilities one after the other (at most 512 bytes).
class TSequenceText {
 public:
  TSequenceText(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
      const size_t count = std::min(part.size(), sizeof Bytes - Length);
      std::copy_n(part.data(), count, Bytes + Length);
      Length += count;
    }
  }
  operator std::string_view() const { return {Bytes, Length}; }

 private:
  char Bytes[512];
  size_t Length = 0;
};
