// The memory backend: a screen copy that shows what the shared grid presents,
// and a queue of scripted keys and resizes.
#include <algorithm>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/cp866.h"
#include "console/keydecode.h"
#include "console/memory_console.h"
#include "console/screen.h"
#include "console/utf8.h"

namespace {

// One entry of the scripted keyboard: a key, a resize (Code is kKeyResize and the two sizes count)
// or a timeout (Timeout is set and Code means nothing). The push functions fill it by position, so
// a change in the order of the fields must be carried through to them.
struct TMemEvent {
  TKeyCode Code;  // kKeyResize for a resize
  int32_t Width;
  int32_t Height;
  std::function<void()> Action;  // runs when the key is read
  std::string Text;              // what the key types, as UTF-8
  bool Timeout = false;          // no key: one wait for a key runs out of time
};

// Everything the backend and the test functions share. Screen holds Width * Height cells row by
// row, so the two sizes and the vector must change together.
struct TMemConsole {
  int32_t Width = 80;
  int32_t Height = 25;
  uint8_t PlainAttr = 0x07;
  bool IsConsole = true;
  std::vector<TCell> Screen;
  std::deque<TMemEvent> Events;
  int32_t ResizeWidth = 80;
  int32_t ResizeHeight = 25;
  std::string Raw;
  std::string Errors;  // the lines on standard error
  uint32_t Beeps = 0;
  std::string KeyText;  // the text of the key read last
  int32_t CursorCol = 1;
  int32_t CursorRow = 1;
  bool CursorVisible = true;
  bool FullScreen = false;
  bool TypedWhileWaiting = false;  // keys arrive only once the program waits
  bool RefuseFullScreen = false;
  uint32_t FailOutput = 0;  // every raw write fails with this number
  int32_t Colors = 16;      // what ConsoleColors tells
  bool Colorless = false;   // SetColorless(true) was called last
  bool Suspended = false;   // the screen is handed to another program
  uint32_t Suspends = 0;    // times it was handed over
  bool MouseWheel = false;  // full-screen mode asks for wheel reports
};

TMemConsole gMem;

// Also resizes the vector, so it has to run after Width and Height are changed and before a cell
// is indexed with the new sizes.
void BlankScreen() {
  gMem.Screen.assign(static_cast<size_t>(gMem.Width) * gMem.Height, TCell{' ', gMem.PlainAttr});
}

// Flushes pending output first, so that tests see what was written last. Positions count from 1:
// on an 80-column screen column 3 of row 2 is index 1 * 80 + 2 = 82. Outside the screen the result
// is null. The pointer goes stale once BlankScreen refills the vector.
const TCell* ScreenCell(int col, int row) {
  FlushOutput();
  if (col < 1 || row < 1 || col > gMem.Width || row > gMem.Height) return nullptr;
  return &gMem.Screen[static_cast<size_t>(row - 1) * gMem.Width + (col - 1)];
}

}  // namespace

// --- Backend ---------------------------------------------------------------------

void BackendInit(TBackendSetup& setup) {
  gMem.Events.clear();
  gMem.Raw.clear();
  gMem.Errors.clear();
  gMem.Beeps = 0;
  gMem.CursorCol = 1;
  gMem.CursorRow = 1;
  gMem.CursorVisible = true;
  gMem.FullScreen = false;
  gMem.TypedWhileWaiting = false;
  gMem.RefuseFullScreen = false;
  gMem.Colors = 16;
  gMem.Colorless = false;
  BlankScreen();
  // The size, the attribute and the console flag are not reset above but passed on, because
  // MemReset sets them before it runs ConsoleInit.
  setup.Width = gMem.Width;
  setup.Height = gMem.Height;
  setup.PlainAttr = gMem.PlainAttr;
  setup.CursorCol = 1;
  setup.CursorRow = 1;
  setup.OutputIsConsole = gMem.IsConsole;
  setup.CanView = gMem.IsConsole;
  setup.CanPrompt = gMem.IsConsole;
}

void BackendDone() { gMem.FullScreen = false; }

int32_t BackendColors() { return gMem.Colors; }

void BackendSetColorless(bool on) { gMem.Colorless = on; }

void MemSetColors(int32_t colors) { gMem.Colors = colors; }

bool MemColorless() { return gMem.Colorless; }

bool BackendBeginFullScreen(bool& blankScreen) {
  blankScreen = false;  // the same screen stays
  if (gMem.RefuseFullScreen) return false;
  gMem.FullScreen = true;
  return true;
}

void BackendEndFullScreen() { gMem.FullScreen = false; }

// Row and column count from 1. There is no bounds check: the caller must keep the run of cells
// inside the grid, and a run longer than the rest of its row continues in the next one.
void BackendPresent(int32_t row, int32_t col, std::span<const TCell> cells) {
  std::copy(cells.begin(), cells.end(),
            gMem.Screen.begin() + static_cast<ptrdiff_t>(row - 1) * gMem.Width + (col - 1));
}

void BackendScrollScreen() {
  // Source and target overlap, which a forward move allows because the target starts first. The
  // last row still holds its old cells afterwards and is blanked next; on a one-row screen nothing
  // moves and only the blanking happens.
  std::move(gMem.Screen.begin() + gMem.Width, gMem.Screen.end(), gMem.Screen.begin());
  std::fill(gMem.Screen.end() - gMem.Width, gMem.Screen.end(), TCell{' ', PlainAttr});
}

void BackendClearScreen() {
  std::fill(gMem.Screen.begin(), gMem.Screen.end(), TCell{' ', PlainAttr});
}

void BackendSetCursor(int32_t col, int32_t row, bool visible) {
  gMem.CursorCol = col;
  gMem.CursorRow = row;
  gMem.CursorVisible = visible;
}

void BackendFlush() {}

void BackendWriteRaw(std::string_view bytes) {
  // A scripted failure is reported to the shared code and the bytes are dropped, so the raw output
  // holds only what was written successfully.
  if (gMem.FailOutput != 0) {
    NoteOutputError(gMem.FailOutput);
    return;
  }
  gMem.Raw.append(bytes);
}

void BackendWriteRawLineEnd() { BackendWriteRaw("\n"); }

// The text goes to a string of its own and not onto the screen, so the two integer arguments stay
// untouched.
bool BackendWriteError(std::string_view text, int32_t&, int32_t&) {
  gMem.Errors.append(text);
  gMem.Errors.push_back('\n');
  return false;
}

void BackendWriteStraight(std::string_view text) { gMem.Raw.append(text); }

void BackendMemoryRanOut() {}

void BackendLeaveAtOnce() { gMem.FullScreen = false; }

void BackendBeep() { ++gMem.Beeps; }

TKeyCode BackendReadKey(bool allowResize) {
  // A wait that runs out of time is no key for a reader that waits on.
  while (!gMem.Events.empty() && gMem.Events.front().Timeout) {
    const TMemEvent event = gMem.Events.front();
    // The event is copied and removed before its action runs, so the action may itself push events
    // without disturbing this loop.
    gMem.Events.pop_front();
    if (event.Action) event.Action();
  }
  auto it = gMem.Events.begin();
  // When resizes are not wanted, the ones ahead of the key are skipped but stay queued for a later
  // read that allows them.
  if (!allowResize) {
    it = std::find_if(gMem.Events.begin(), gMem.Events.end(),
                      [](const TMemEvent& e) { return e.Code != kKeyResize; });
  }
  gMem.KeyText.clear();
  // An exhausted script gives Esc instead of blocking, with the key text already empty. The same
  // happens when only resizes are left and they are not allowed.
  if (it == gMem.Events.end()) return kKeyEsc;
  const TMemEvent event = *it;
  gMem.Events.erase(it);
  if (event.Action) event.Action();
  // Set after the action, so that a key read inside the action cannot leave its own text here.
  gMem.KeyText = event.Text;
  if (event.Code == kKeyResize) {
    // The screen keeps its top-left part, as the shared grid does.
    const std::vector<TCell> old = gMem.Screen;
    // The old width is still needed as the row length of the saved cells once gMem has the new
    // one.
    const int32_t oldWidth = gMem.Width;
    const int32_t oldHeight = gMem.Height;
    gMem.Width = event.Width;
    gMem.Height = event.Height;
    gMem.ResizeWidth = event.Width;
    gMem.ResizeHeight = event.Height;
    BlankScreen();
    // Going from 80 x 25 to 40 x 30 copies 25 rows of 40 cells; the five new rows keep the blanks
    // from BlankScreen.
    for (int32_t row = 0; row < std::min(oldHeight, gMem.Height); ++row) {
      const auto from = old.begin() + static_cast<ptrdiff_t>(row) * oldWidth;
      std::copy(from, from + std::min(oldWidth, gMem.Width),
                gMem.Screen.begin() + static_cast<ptrdiff_t>(row) * gMem.Width);
    }
  }
  return event.Code;
}

std::string_view BackendKeyText() { return gMem.KeyText; }

// Looks at the front event only: a resize or a timeout there hides the keys queued behind it.
bool BackendKeyWaiting() {
  return !gMem.TypedWhileWaiting && !gMem.Events.empty() &&
         gMem.Events.front().Code != kKeyResize && !gMem.Events.front().Timeout;
}

// The time limit is ignored, as the script decides. An empty queue also counts as a key, since
// BackendReadKey then returns Esc at once. A timeout at the front is used up by this call.
bool BackendWaitKey(int32_t) {
  if (gMem.Events.empty() || !gMem.Events.front().Timeout) return true;
  const TMemEvent event = gMem.Events.front();
  gMem.Events.pop_front();
  if (event.Action) event.Action();
  return false;
}

void BackendSuspend() {
  gMem.Suspended = true;
  ++gMem.Suspends;
}

void BackendResume() { gMem.Suspended = false; }

void BackendSetMouseWheel(bool on) { gMem.MouseWheel = on; }

void BackendScreenSize(int32_t& width, int32_t& height) {
  width = gMem.ResizeWidth;
  height = gMem.ResizeHeight;
}

// --- Test API ------------------------------------------------------------------------

void MemReset(int32_t width, int32_t height, uint8_t plainAttr, bool isConsole) {
  // At least one cell each way, so zero or negative sizes still give a grid that can be indexed.
  gMem.Width = std::max<int32_t>(width, 1);
  gMem.Height = std::max<int32_t>(height, 1);
  gMem.PlainAttr = plainAttr;
  gMem.IsConsole = isConsole;
  gMem.FailOutput = 0;
  gMem.Suspended = false;
  gMem.Suspends = 0;
  gMem.MouseWheel = false;
  // Comes last, so that the console starts from the values set above.
  ConsoleInit();
}

TCell MemCell(int col, int row) {
  const TCell* cell = ScreenCell(col, row);
  return cell != nullptr ? *cell : TCell{0, 0};
}

void MemFailOutput(uint32_t error) { gMem.FailOutput = error; }

uint8_t MemCellChar(int col, int row) {
  const TCell* cell = ScreenCell(col, row);
  // A position outside the screen and a character without a byte both end up as -1, and so as 0
  // for the caller.
  const int byte = cell != nullptr ? Cp866GlyphByte(cell->Char) : -1;
  return byte >= 0 ? static_cast<uint8_t>(byte) : 0;
}

uint8_t MemCellAttr(int col, int row) {
  const TCell* cell = ScreenCell(col, row);
  return cell != nullptr ? cell->Attr : 0;
}

// The result has one byte per column whatever the row holds, zero bytes included; a row outside
// the screen gives zeros throughout.
std::string MemRowText(int row) {
  std::string text;
  for (int col = 1; col <= gMem.Width; ++col)
    text.push_back(static_cast<char>(MemCellChar(col, row)));
  return text;
}

std::string MemRowAttrs(int row) {
  std::string attrs;
  for (int col = 1; col <= gMem.Width; ++col)
    attrs.push_back(static_cast<char>(MemCellAttr(col, row)));
  return attrs;
}

std::string MemRowUtf8(int row) {
  std::string text;
  for (int col = 1; col <= gMem.Width; ++col) {
    const TCell* cell = ScreenCell(col, row);
    // Cells outside the screen add nothing, so a row that does not exist gives an empty string.
    if (cell != nullptr) text += CellUtf8(*cell);
  }
  return text;
}

void MemPushKey(TKeyCode code) {
  gMem.Events.push_back({code, 0, 0, {}, TypedCharText(KeyChar(code))});
}

void MemPushKeyThen(TKeyCode code, std::function<void()> action) {
  gMem.Events.push_back({code, 0, 0, std::move(action), TypedCharText(KeyChar(code))});
}

std::vector<TTypedKey> MemTypedKeys(std::string_view bytes) {
  TKeyBuffer buffer;
  // The buffer takes 4096 bytes at most; what does not fit is left out, so longer scripts have to
  // be pushed in pieces.
  KeyBufferAppend(buffer, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                   bytes.size()));
  std::vector<TTypedKey> keys;
  TKeyCode code = 0;
  bool partial = false;
  std::string text;
  while (KeyBufferTake(buffer, true, code, partial, &text)) keys.emplace_back(code, text);
  return keys;
}

void MemPushText(std::string_view bytes) {
  for (TTypedKey& key : MemTypedKeys(bytes)) {
    gMem.Events.push_back({key.Code, 0, 0, {}, std::move(key.Text)});
  }
}

// Changes only what BackendKeyWaiting answers; BackendReadKey takes the queued keys as before.
void MemTypeWhileWaiting(bool on) { gMem.TypedWhileWaiting = on; }

void MemPushKeys(std::initializer_list<TKeyCode> codes) {
  for (const TKeyCode code : codes) MemPushKey(code);
}

// The grid keeps its size until BackendReadKey reaches this event.
void MemPushResize(int32_t width, int32_t height) {
  gMem.Events.push_back(
      {kKeyResize, std::max<int32_t>(width, 1), std::max<int32_t>(height, 1), {}, {}});
}

// Timeouts not yet used up are counted as well.
size_t MemKeysLeft() { return gMem.Events.size(); }

uint32_t MemOutOfBoundsWrites() { return ConsoleDroppedWrites; }

const std::string& MemRawOutput() { return gMem.Raw; }

const std::string& MemErrorOutput() { return gMem.Errors; }

uint32_t MemBeepCount() { return gMem.Beeps; }

int MemCursorCol() {
  // The shared code passes the cursor on through BackendSetCursor, so pending output is flushed
  // before the position is read.
  FlushOutput();
  return gMem.CursorCol;
}

int MemCursorRow() {
  FlushOutput();
  return gMem.CursorRow;
}

bool MemCursorVisible() {
  FlushOutput();
  return gMem.CursorVisible;
}

bool MemFullScreen() { return gMem.FullScreen; }

bool MemSuspended() { return gMem.Suspended; }

uint32_t MemSuspendCount() { return gMem.Suspends; }

bool MemMouseWheel() { return gMem.MouseWheel; }

void MemPushTimeout(std::function<void()> action) {
  // The flag at the end marks the timeout; the code 0 is a mere filler.
  gMem.Events.push_back(TMemEvent{0, 0, 0, std::move(action), {}, true});
}

void MemRefuseFullScreen(bool on) { gMem.RefuseFullScreen = on; }
