/*
 * Sorts a byte-view key twice: first by scan code, for the letters handed on and the toggle, then
 * by the full key code, for the moves. A move asks for the panes to be drawn again only when it
 * reports that the view moved. The result tells the caller whether the key still needs the line
 * view's tables.
 */
#include "viewer/hex_keys.h"

#include "console/keycodes.h"
#include "viewer/hex_moves.h"

THexKeyUse ActOnHexKey(TViewer& viewer, TKeyCode key) {
  switch (ScanCode(key)) {
    case kScanD:
    case kScanH:
    case kScanN:
    case kScanQ:
    case kScanR:
    case kScanT:
      return key == kKeyAltC ? THexKeyUse::Taken : THexKeyUse::Shared;
    case kScanX:
      return THexKeyUse::Toggle;
    default:
      break;
  }
  // With 20 pane rows, a page down brings the row just below the pane to the top, unless the last
  // row stops it sooner.
  const int32_t rows = viewer.State.PaneRows;
  bool moved = false;
  switch (key) {
    case kKeyHome:
      moved = HexHome(viewer);
      break;
    case kKeyEnd:
      moved = HexEnd(viewer);
      break;
    case kKeySpace:
    case kKeyPadPlus:
    case kKeyMainPlus:
    case kKeyMainEquals:
      moved = HexNextDifference(viewer);
      break;
    case kKeyPadMinus:
    case kKeyMainMinus:
      moved = HexPrevDifference(viewer);
      break;
    case kKeyUp:
      moved = HexScrollUp(viewer, 1);
      break;
    case kKeyPgUp:
      moved = HexScrollUp(viewer, rows);
      break;
    case kKeyDown:
      moved = HexScrollDown(viewer, 1);
      break;
    case kKeyPgDn:
      moved = HexScrollDown(viewer, rows);
      break;
    case kKeySlash:
    case kKeyPadSlash:
    case kKeyQuestion:
    case kKeyColon:
    case kKeyF3:
    case kKeyShiftF3:
    case kKeyF1:
      return THexKeyUse::Shared;  // the prompts and the help, as in the lines
    default:
      return THexKeyUse::Taken;  // Left, Right, the comparison's letters and digits
  }
  if (moved) viewer.Loop.PanesDue = 1;
  return THexKeyUse::Taken;
}
