// The options record: set from the command line, partly toggled by the
// viewer's keys, read by the engine, the loader and the viewer.
#pragma once

#include <cstdint>

struct TOptions {
  uint8_t MatchCount;        // consecutive equal pairs needed to resynchronise, 1..9
  uint8_t Batch;             // no viewer: verdict and exit code only
  uint8_t Highlight;         // highlight the differing characters of differing rows
  uint8_t Horizontal;        // one file above the other instead of side by side
  uint8_t LineNumbers;       // line numbers in the panes
  int32_t SyncWindow;        // how far ahead a resynchronisation is searched, in lines
  uint8_t CompressWhite;     // compress blanks before comparing and showing
  uint8_t Quiet;             // no usage screen, no load messages, output from the top-left corner
  uint8_t Pause;             // wait for a key after messages and the "identical" verdict
  uint8_t Rulers;            // show the rulers
  uint8_t Mask;              // bytes outside 20h..7Fh compare and show as 07h
  uint8_t SeveralCodePages;  // more than one code page was found at start-up
};

extern TOptions Options;

// Puts every field back to its default.
void ResetOptions();
