// The console's lifecycle: opening it through the backend, full-screen mode,
// flushing the grid's changes, and a new screen size. The grid, the direct
// writes, the text window, text output and boxes have files of their own.
#include "console/screen.h"

#include <algorithm>
#include <cstdlib>

#include "console/backend.h"
#include "console/console.h"
#include "console/screen_grid.h"
#include "console/text_window.h"

int32_t ConsoleWidth = 80;
int32_t ConsoleHeight = 25;
uint8_t PlainAttr = 0x07;
uint32_t ConsoleDroppedWrites = 0;
bool ConsoleFullScreen = false;
bool ConsoleMemoryGone = false;

namespace {

bool gReady = false;
bool gExitHandler = false;
bool gOutputIsConsole = false;
uint32_t gOutputError = 0;  // the first failed write to standard output
bool gCanView = false;
bool gCanPrompt = false;
bool gBlankFullScreen = false;  // full-screen mode showed a fresh, blank screen

// Line-output cursor kept while full-screen mode runs.
int32_t gLineCol = 1, gLineRow = 1;
bool gLineCursorVisible = true;

}  // namespace

void EnsureConsole() {
  if (!gReady) ConsoleInit();
}

void ConsoleInit() {
  TBackendSetup setup;
  // Not ready until everything is had: memory may run out on the way (a
  // terminal of 65535 x 65535 cells), and the way out then writes straight.
  gReady = false;
  gOutputError = 0;  // the backend may note a failure as it starts
  BackendInit(setup);
  const int32_t width = std::max<int32_t>(setup.Width, 1);
  const int32_t height = std::max<int32_t>(setup.Height, 1);
  PlainAttr = setup.PlainAttr & 0x7F;
  AllocateGrid(width, height);
  ConsoleWidth = width;
  ConsoleHeight = height;
  gOutputIsConsole = setup.OutputIsConsole;
  gCanView = setup.CanView && setup.OutputIsConsole;
  gCanPrompt = setup.CanPrompt && setup.OutputIsConsole;
  ConsoleFullScreen = false;
  gBlankFullScreen = false;
  ResetTextWindow(setup.CursorCol, setup.CursorRow);
  ResetBoxChars();
  ConsoleDroppedWrites = 0;
  ConsoleMemoryGone = false;
  ConsoleResetKeyboard();
  if (!gExitHandler) {
    gExitHandler = true;
    std::atexit(ConsoleDone);
  }
  gReady = true;
}

bool ConsoleReady() { return gReady; }

void ConsoleMemoryRanOut() {
  ConsoleMemoryGone = true;
  BackendMemoryRanOut();
}

void WriteStraight(std::string_view text) { BackendWriteStraight(text); }

void ConsoleLeaveAtOnce() { BackendLeaveAtOnce(); }

void ConsoleDone() {
  if (!gReady) return;
  EndFullScreen();
  FlushOutput();
  BackendDone();
}

bool ConsoleCanPrompt() {
  EnsureConsole();
  return gCanPrompt;
}

int32_t ConsoleColors() {
  EnsureConsole();
  return BackendColors();
}

void SetColorless(bool on) { BackendSetColorless(on); }

bool ConsoleCanView() {
  EnsureConsole();
  return gCanView;
}

void NoteOutputError(uint32_t error) {
  if (gOutputError == 0) gOutputError = error != 0 ? error : 1;
}

uint32_t OutputWriteError() { return gOutputError; }

bool OutputIsConsole() {
  EnsureConsole();
  return gOutputIsConsole;
}

bool BeginFullScreen() {
  EnsureConsole();
  if (!gCanView) return false;
  if (ConsoleFullScreen) return true;
  FlushOutput();
  bool blank = false;
  if (!BackendBeginFullScreen(blank)) return false;
  ConsoleFullScreen = true;
  gBlankFullScreen = blank;
  gLineCol = TextWindow.CurCol;
  gLineRow = TextWindow.CurRow;
  gLineCursorVisible = TextWindow.CursorVisible;
  if (blank) {
    BlankGrid();
    MarkAllDirty();
  }
  return true;
}

void EndFullScreen() {
  EnsureConsole();
  if (!ConsoleFullScreen) return;
  // The full screen goes away; what is still unshown of it never matters.
  MarkAllClean();
  BackendEndFullScreen();
  ConsoleFullScreen = false;
  if (gBlankFullScreen) {
    // The screen that comes back shows what the grid never held.
    BlankGrid();
    TextWindow.CurCol = gLineCol;
    TextWindow.CurRow = gLineRow;
    TextWindow.CursorVisible = gLineCursorVisible;
  }
  gBlankFullScreen = false;
}

void ConsoleSuspend() {
  EnsureConsole();
  FlushOutput();
  BackendSuspend();
}

void ConsoleResume() {
  EnsureConsole();
  BackendResume();
  if (ConsoleFullScreen) MarkAllDirty();
}

void SetMouseWheel(bool on) {
  EnsureConsole();
  BackendSetMouseWheel(on);
}

void FlushOutput() {
  EnsureConsole();
  if (gOutputIsConsole) {
    PresentDirty();
    BackendSetCursor(TextWindow.CurCol, TextWindow.CurRow, TextWindow.CursorVisible);
  }
  BackendFlush();
}

void ConsoleApplyResize(int32_t width, int32_t height) {
  width = std::max<int32_t>(width, 1);
  height = std::max<int32_t>(height, 1);
  const bool whole = WindowIsWholeScreen();
  ResizeGrid(width, height);
  FitTextWindow(whole);
  gLineCol = std::clamp<int32_t>(gLineCol, 1, width);
  gLineRow = std::clamp<int32_t>(gLineRow, 1, height);
  // Full-screen mode shows everything afresh. Outside it the screen belongs
  // to the shell's lines, which the terminal rearranges itself: repainting
  // the grid there would wipe them.
  if (ConsoleFullScreen) {
    MarkAllDirty();
  } else {
    MarkAllClean();
  }
}
