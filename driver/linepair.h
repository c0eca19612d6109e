// The two line lists of a run, owned by it: valid and empty from the start,
// released when the run is over by whatever way it ends (an exception as the
// stack unwinds included), so that what they held is free for the lines
// written after.
#pragma once

#include "linestore/lines.h"
#include "linestore/loader.h"
#include "linestore/records.h"

struct TLinePair {
  TRecordList File1Lines;
  TRecordList File2Lines;

  TLinePair() {
    Init(File1Lines, sizeof(TLineEntry));
    Init(File2Lines, sizeof(TLineEntry));
  }
  ~TLinePair() { Release(); }
  TLinePair(const TLinePair&) = delete;
  TLinePair& operator=(const TLinePair&) = delete;

  // Gives back both lists' nodes and texts at once.
  void Release() {
    FreeLines(File1Lines);
    FreeLines(File2Lines);
  }
};
