// Key codes for the program: ReadKeyCode with the grey-key rule, KeyWaiting,
// and the two-step ReadChar, on top of the backend's key reading.
#include <algorithm>
#include <array>
#include <new>

#include "console/backend.h"
#include "console/console.h"
#include "console/screen.h"

namespace {

// The second byte of ReadChar: a scan code, or -1 when none is pending.
int gPendingScan = -1;

// Scan codes of the grey cursor block, whose keys report character E0h.
bool IsGreyScan(uint8_t scan) {
  constexpr std::array<uint8_t, 18> kGreyScans = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F,
                                                  0x50, 0x51, 0x52, 0x53, 0x73, 0x74,
                                                  0x75, 0x76, 0x77, 0x84, 0x8D, 0x91};
  return std::find(kGreyScans.begin(), kGreyScans.end(), scan) != kGreyScans.end();
}

}  // namespace

void ConsoleResetKeyboard() { gPendingScan = -1; }

TKeyCode ReadKeyCode() {
  FlushOutput();
  TKeyCode code = BackendReadKey(true);
  if (code == kKeyResize) {
    int32_t width = ConsoleWidth;
    int32_t height = ConsoleHeight;
    try {
      BackendScreenSize(width, height);
      ConsoleApplyResize(width, height);
    } catch (const std::bad_alloc&) {
      // On the way out after memory ran out (a key prompt after "Out of
      // memory !") a new size that cannot be had leaves the old one: both
      // steps keep it whole when they fail.
      if (!ConsoleMemoryGone) throw;
    }
    return code;
  }
  const auto scan = static_cast<uint8_t>(code >> 8);
  // A grey key gives the same code as its numeric-keypad twin.
  if ((code & 0xFF) == 0xE0 && IsGreyScan(scan)) code = static_cast<TKeyCode>(scan << 8);
  return code;
}

bool WaitForKey(int32_t ms) {
  if (gPendingScan >= 0) return true;
  FlushOutput();
  return BackendWaitKey(ms);
}

std::string_view KeyText() { return BackendKeyText(); }

bool KeyWaiting() { return gPendingScan >= 0 || BackendKeyWaiting(); }

uint8_t ReadChar() {
  if (gPendingScan >= 0) {
    const auto scan = static_cast<uint8_t>(gPendingScan);
    gPendingScan = -1;
    return scan;
  }
  FlushOutput();
  // A resize is no character: it stays pending for the next ReadKeyCode.
  const TKeyCode code = BackendReadKey(false);
  const auto scan = static_cast<uint8_t>(code >> 8);
  const auto ch = static_cast<uint8_t>(code & 0xFF);
  if (ch == 0 || (ch == 0xE0 && IsGreyScan(scan))) {
    gPendingScan = scan;
    return 0;
  }
  return ch;
}
