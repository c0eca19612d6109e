// What the viewer's F2, F4 and F5 do with the files of the run: the editor
// on one of them, with the terminal handed to it meanwhile, then both loaded
// again and compared at the same place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/linepair.h"
#include "driver/reload.h"
#include "viewer/viewer.h"

// The pair the viewer shows, as the run holds it.
struct TShownPair {
  TLinePair& Lines;
  const std::string& File1Name;
  const std::string& File2Name;
  TPairStamps Stamps;  // as each file was when it was last loaded
};

// The arguments the editor gets after its command: "+N" for an editor known
// to take it (by the name of its program: vi, vim, nvim, nano, emacs,
// micro, kak, joe, ne, mcedit) and a line to start on, then the file.
std::vector<std::string> EditorArguments(std::string_view command, int64_t line,
                                         const std::string& file);

// Carries out the viewer's request: the message for the bottom row, and
// whether the lists hold the files again.
TFileActionDone CarryOutFileAction(TShownPair& pair, const TFileActionRequest& request);
