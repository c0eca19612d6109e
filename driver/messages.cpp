#include "driver/messages.h"

#include "console/console.h"
#include "driver/banner.h"
#include "driver/exit_status.h"
#include "platform/error_text.h"
#include "platform/files.h"

std::optional<TCodePages> StartLoading(TOptions& options) {
  if (options.Quiet) MoveCursor(1, 1);
  WriteLine(kMsgWorking);
  FlushOutput();
  std::optional<TCodePages> codePages = LoadCodePages();
  if (!codePages) {
    WriteLine(kMsgOutOfMemory);
    return std::nullopt;
  }
  options.View.Compare.Fold = &codePages->front().Fold;
  return codePages;
}

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteLineEnd();
}

void PromptForKey() {
  WriteText(kMsgPressKey);
  FlushOutput();
  // The key is waited for only where the prompt can be seen and answered:
  // with output going into a file, a pipe or a pager, a wait would hold the
  // run (or fight the pager for the terminal's keys) for nothing.
  if (ConsoleCanPrompt()) {
    while (ReadKeyCode() == kKeyResize) {
      // a change of the window's size is no key
    }
  }
}

void PauseIfWanted(uint8_t pause) {
  if (!pause) return;
  PromptForKey();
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

void ReportFileFailure(TResult result, char digit, const std::string& name, uint32_t error,
                       const TOptions& options) {
  if (options.Quiet) return;
  if (result != TResult::Device) {
    ReportLoadError(result, FileLabel(digit, name, error), options.Pause);
    return;
  }
  WriteLineEnd();
  WriteText("\"");
  WriteGlyphs(ShortenedName(name));  // shown, never acted on
  WriteText("\"");
  WriteLine(kMsgIsDevice);
  WriteLineEnd();
  PauseIfWanted(options.Pause);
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

std::string FileLabel(char digit, const std::string& name, uint32_t error) {
  std::string label;
  label.push_back(digit);
  label.append(" \"");
  label.append(ShortenedName(name));
  label.push_back('"');
  if (error != 0) {
    label.append(": ");
    label.append(SystemErrorUtf8(error));
  }
  return label;
}

namespace {

void WriteRefusal(std::string_view message, const std::string* name, const TOptions& options) {
  if (options.Quiet) return;
  WriteLineEnd();
  WriteText(message);
  if (name != nullptr) {
    WriteText("\"");
    WriteGlyphs(ShortenedName(*name));  // shown, never acted on
    WriteText("\"");
  }
  WriteLineEnd();
  WriteLineEnd();
  PauseIfWanted(options.Pause);
}

}  // namespace

void ReportRefusal(std::string_view message, const std::string& name, const TOptions& options) {
  WriteRefusal(message, &name, options);
}

void ReportRefusal(std::string_view message, const TOptions& options) {
  WriteRefusal(message, nullptr, options);
}

void ReportOneFile(bool oneFile) {
  if (!oneFile) return;
  WriteLineEnd();
  WriteText(kMsgOneFile);
  WriteLineEnd();
}

void WriteError(std::string_view text) {
  std::string line = "ltw: ";
  // The text may hold an argument as typed: a control (C0, DEL, a C1
  // control in UTF-8) shows as '?' and never acts on the terminal that
  // standard error may be.
  for (size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<uint8_t>(text[at]);
    const bool c1 = byte == 0xC2 && at + 1 < text.size() &&
                    static_cast<uint8_t>(text[at + 1]) >= 0x80 &&
                    static_cast<uint8_t>(text[at + 1]) <= 0x9F;
    if (c1) ++at;
    const bool control = byte < 0x20 || byte == 0x7F;
    line.push_back(c1 || control ? '?' : text[at]);
  }
  WriteErrorLine(line);
}
