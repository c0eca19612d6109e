#include "console/mousedecode.h"

#include <algorithm>

namespace {

// The button byte of a mouse report (less xterm's offset of 32 in the
// X10 form): the wheel has bit 6 set, its low bits 0 away from the user and
// 1 towards; Shift, Alt and Ctrl (bits 2-4) do not change which way it went.
// Every other report (a button, a release, a motion, the wheel's sideways
// tilt) is no key.
bool WheelCode(uint32_t button, TKeyCode& code) {
  if ((button & 0xC0) != 0x40) return false;
  if ((button & 3) == 0) {
    code = kKeyWheelUp;
    return true;
  }
  if ((button & 3) == 1) {
    code = kKeyWheelDown;
    return true;
  }
  return false;
}

}  // namespace

TKeyMatch DecodeMouse(std::span<const uint8_t> bytes, bool noMoreBytes, TKeyCode& code,
                      size_t& used) {
  if (bytes[2] == 'M') {
    if (bytes.size() < 6) {
      if (!noMoreBytes) return kmPartial;
      used = bytes.size();
      return kmInvalid;
    }
    used = 6;
    return WheelCode(static_cast<uint32_t>(bytes[3] - 32) & 0xFF, code) ? kmComplete : kmInvalid;
  }
  size_t i = 3;
  uint32_t button = 0;
  int fields = 0;
  bool digits = false;
  for (; i < bytes.size(); ++i) {
    const uint8_t byte = bytes[i];
    if (byte >= '0' && byte <= '9') {
      if (fields == 0) button = std::min<uint32_t>(button * 10 + (byte - '0'), 0xFFFF);
      digits = true;
    } else if (byte == ';') {
      ++fields;
      digits = false;
    } else {
      break;
    }
  }
  if (i == bytes.size()) {
    if (!noMoreBytes) return kmPartial;
    used = bytes.size();
    return kmInvalid;
  }
  used = i + 1;
  const bool whole = fields == 2 && digits && (bytes[i] == 'M' || bytes[i] == 'm');
  return whole && bytes[i] == 'M' && WheelCode(button, code) ? kmComplete : kmInvalid;
}
