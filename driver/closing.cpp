#include "driver/closing.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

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

// "Out of memory !" and the closing block straight to standard output,
// without the console and without taking memory.
void WriteOutOfMemoryStraight() {
  WriteStraight("\n");
  WriteStraight(kMsgOutOfMemory);
  WriteStraight("\n\n\n");
  WriteStraight(TClosingLine().View());
  WriteStraight("\n\n");
}

// Whether std::terminate was called for want of memory: with no exception
// at all (the one for a failed allocation could not be allocated itself)
// or with a bad_alloc (one that left a function that may not throw).
bool TerminatedForMemory() {
#if __has_include(<cxxabi.h>)
  const std::type_info* thrown = abi::__cxa_current_exception_type();
  return thrown == nullptr || *thrown == typeid(std::bad_alloc) ||
         *thrown == typeid(std::bad_array_new_length);
#else
  return std::current_exception() == nullptr;
#endif
}

[[noreturn]] void OnTerminate() {
  ConsoleLeaveAtOnce();
  if (TerminatedForMemory()) {
    WriteOutOfMemoryStraight();
    std::_Exit(ExitCode(TExitStatus::NoMemory));
  }
#if defined(__GLIBCXX__)
  __gnu_cxx::__verbose_terminate_handler();
#endif
  std::abort();
}

}  // namespace

void InstallOutOfMemoryWayOut() { std::set_terminate(OnTerminate); }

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
    WriteOutOfMemoryStraight();
    return TExitStatus::NoMemory;
  }
  ConsoleMemoryRanOut();
  EndFullScreen();
  ReportLoadError(TResult::NoMem, "", pause);
  Finish();
  return TExitStatus::NoMemory;
}
