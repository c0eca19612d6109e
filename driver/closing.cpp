#include "driver/closing.h"

#include <array>

#include "console/console.h"
#include "driver/messages.h"
#include "platform/error_text.h"

namespace {

// The closing line centred in 79 columns, as CentredLine gives it, made in
// a fixed buffer: the way out after memory ran out writes it too.
struct TClosingLine {
  std::array<char, 79> Text;
  TClosingLine() {
    Text.fill(' ');
    kClosingLine.copy(Text.data() + (Text.size() - kClosingLine.size()) / 2, kClosingLine.size());
  }
  std::string_view View() const { return {Text.data(), Text.size()}; }
};

}  // namespace

void WriteClosing() {
  WriteLineEnd();
  WriteText(TClosingLine().View());
  WriteLineEnd();
  WriteLineEnd();
}

void Finish() {
  WriteClosing();
  FlushOutput();
}

TExitStatus CheckedExitCode(TExitStatus code) {
  FlushOutput();
  uint32_t error = OutputWriteError();
  if (error == 0) return code;
  // A verdict that never reached its reader is no verdict.
  WriteError("standard output: " + SystemErrorUtf8(error));
  return TExitStatus::BadInput;
}

TExitStatus FinishOutOfMemory(uint8_t pause) {
  // Nothing on this way out takes memory of its own.
  if (!ConsoleReady()) {
    // Memory ran out before the console was ready: the lines go straight
    // to standard output.
    WriteStraight("\n");
    WriteStraight(kMsgOutOfMemory);
    WriteStraight("\n\n\n");
    WriteStraight(TClosingLine().View());
    WriteStraight("\n\n");
    return TExitStatus::NoMemory;
  }
  ConsoleMemoryRanOut();
  EndFullScreen();
  ReportLoadError(TResult::NoMem, "", pause);
  Finish();
  return TExitStatus::NoMemory;
}
