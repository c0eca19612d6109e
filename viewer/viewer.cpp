#include "viewer/viewer.h"

#include "viewer/loop.h"

uint8_t ViewFiles() {
  if (!StartView()) return kViewNotShown;
  do {
    DropTypeAhead();
    DrawDue();
    ActOnKey(ReadKeyCode());
  } while (!LoopEnds());
  return EndView();
}
