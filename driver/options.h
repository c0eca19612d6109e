// The options of a run, as the command line sets them. They hold the
// viewer's options (and through them the comparison's), which the driver
// hands to the layers below, and the driver's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/options.h"

// When -y's text and the viewer are coloured.
enum class TColorWhen : uint8_t {
  Auto,    // on a terminal of 8 colours or more, unless NO_COLOR is set and not empty
  Always,  // also into a pipe or a file
  Never,
};

// The comparison written as text instead of shown in the viewer.
struct TTextOptions {
  uint8_t Unified = 0;                  // -u: a unified diff
  int32_t Context = 3;                  // its lines of context around each change
  uint8_t SideBySide = 0;               // -y: the rows in two columns
  int32_t Width = 0;                    // their whole width; 0: the terminal's, else 130
  TColorWhen Color = TColorWhen::Auto;  // --color
  uint8_t SuppressCommon = 0;           // same rows left out
};

// Whether the viewer takes the mouse wheel.
enum class TMouseChoice : uint8_t {
  mcAsConsole = 0,  // as the console has it: ltw's terminal yes (with kmous), ltw32 no
  mcOn = 1,         // --mouse
  mcOff = 2,        // --no-mouse
};

// What a run on two folders takes from the command line.
struct TFolderOptions {
  std::vector<std::string> Excludes;  // --exclude: shell patterns of names left out
  uint8_t ReportIdentical = 0;        // --report-identical: identical pairs listed too
};

struct TOptions {
  TViewOptions View;       // the panes, and the comparison's options in View.Compare
  uint8_t Batch = 0;       // no viewer: verdict and exit code only
  uint8_t Quiet = 0;       // no usage screen, no load messages, output from the top-left corner
  uint8_t Pause = 0;       // wait for a key after messages and the "identical" verdict
  TTextOptions Text;       // -u and -y
  std::string ColorsFile;  // --colors: the colours file; empty: the user's own
  TMouseChoice Mouse = TMouseChoice::mcAsConsole;
  TFolderOptions Folders;
};
