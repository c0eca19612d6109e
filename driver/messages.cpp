#include "driver/messages.h"

#include "console/console.h"
#include "driver/banner.h"
#include "driver/exit_status.h"

namespace {

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteLineEnd();
}

}  // namespace

void PauseIfWanted(uint8_t pause) {
  if (!pause) return;
  WriteText(kMsgPressKey);
  FlushOutput();
  // The key is waited for only where the prompt can be seen, as at the
  // usage screen's page break: with output going into a file or a pipe the
  // wait would hold the run for a prompt nobody sees.
  if (ConsoleCanPrompt()) {
    while (ReadKeyCode() == kKeyResize) {
      // a change of the window's size is no key
    }
  }
  WriteLineEnd();
}

void ReportLoadError(TResult result, std::string_view text, uint8_t pause) {
  WriteLineEnd();
  if (result == TResult::Ok) return;
  if (result == TResult::NoMem) {
    WriteLine(kMsgOutOfMemory);
  } else {
    WriteText(kMsgCantLoad);
    WriteGlyphs(text);  // holds a file name: shown, never acted on
    WriteLineEnd();
  }
  WriteLineEnd();
  PauseIfWanted(pause);
}

void ReportVerdict(std::string_view name1, std::string_view name2, std::string_view word) {
  WriteLineEnd();
  WriteText("\"");
  WriteGlyphs(ShortenedName(name1));
  WriteText("\" and \"");
  WriteGlyphs(ShortenedName(name2));
  WriteText("\" are ");
  WriteText(word);
  WriteLine("identical");
}

std::string FileLabel(char digit, const std::string& name) {
  std::string label;
  label.push_back(digit);
  label.append(" \"");
  label.append(ShortenedName(name));
  label.push_back('"');
  return label;
}

void ReportRefusal(std::string_view message, const std::string& name, const TOptions& options) {
  if (options.Quiet) return;
  WriteLineEnd();
  WriteText(message);
  if (!name.empty()) {
    WriteText("\"");
    WriteGlyphs(ShortenedName(name));  // shown, never acted on
    WriteText("\"");
  }
  WriteLineEnd();
  WriteLineEnd();
  PauseIfWanted(options.Pause);
}

void ReportOneFile(bool oneFile) {
  if (!oneFile) return;
  WriteLineEnd();
  WriteText(kMsgOneFile);
  WriteLineEnd();
}

void WriteError(std::string_view text) {
  std::string line = "ltw: ";
  line.append(text);
  WriteErrorLine(line);
}
