// ltw-console-demo: draws a box, coloured text, the glyphs of bytes that
// would be escape sequences on a terminal, and the codes of the keys it
// reads, until Esc. With --line it stays in line mode instead: a page, a
// key prompt, and a second page over the prompt, as the usage screen does.
// The terminal tests drive it in tmux.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/console.h"

namespace {

std::string Hex4(uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// Every key read so far, newest last.
std::string gKeys;

void Draw(TKeyCode last) {
  PutRepeated(ConsoleWidth * ConsoleHeight, ' ', 1, 1, 0x07);
  DrawBox(1, 1, ConsoleWidth, ConsoleHeight, 0x1F, 0x1E, " Console demo ");
  PutString("BLUE", 3, 3, 0x1F);
  PutString("RED", 3, 8, 0x4E);
  PutString("GREEN", 3, 12, 0x2A);
  PutString("PLAIN", 3, 18, PlainAttr);
  PutStringAttrs("rainbow", 3, 24, std::string_view("\x09\x0a\x0b\x0c\x0d\x0e\x0f", 7));
  // Bytes that a terminal would act on: an OSC title change, a reset, a C1
  // CSI. They must show as glyphs and change nothing.
  PutString(std::string_view("\x1b]0;x\x07|\x1b"
                             "c|\x9b"
                             "2J|\x00\x7f",
                             16),
            5, 3, 0x07);
  // Code page 866: Cyrillic and box drawing.
  PutString("\x8f\xe0\xa8\xa2\xa5\xe2 \xb0\xb1\xb2\xdb\xc9\xcd\xbb", 6, 3, 0x07);
  PutString("pid=" + std::to_string(getpid()) + " size=" + std::to_string(ConsoleWidth) + "x" +
                std::to_string(ConsoleHeight),
            8, 3, 0x07);
  PutString("Last key: " + Hex4(last), 10, 3, 0x07);
  std::string keys = "Keys:" + gKeys;
  if (static_cast<int>(keys.size()) > ConsoleWidth - 4) keys.resize(ConsoleWidth - 4);
  PutString(keys, 11, 3, 0x07);
}

// Line mode: the usage screen's page break, bytes that would be escape
// sequences, and a line longer than the screen.
int RunLineMode() {
  ClearTextWindow();
  WriteText("Page 1");
  WriteLineEnd();
  WriteText(
      std::string_view("Bytes: \x1b]0;x\x1b"
                       "c\x9b"
                       "2J\x7f|",
                       19));
  WriteLineEnd();
  WriteText("Press any key to continue . . .");
  const TKeyCode key = ReadKeyCode();
  MoveCursor(1, CursorRow());
  WriteText("Page 2 after key " + Hex4(key));
  WriteLineEnd();
  WriteText(std::string(ConsoleWidth + 5, '='));
  WriteLineEnd();
  WriteText("row " + std::to_string(CursorRow()));
  WriteLineEnd();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ConsoleInit();
  if (argc > 1 && std::string_view(argv[1]) == "--line") return RunLineMode();
  WriteText("Console demo starts");
  WriteLineEnd();
  if (!BeginFullScreen()) {
    WriteText("No full screen here");
    WriteLineEnd();
    return 2;
  }
  uint32_t position = 0;
  uint32_t shape = 0;
  SaveCursor(position, shape);
  HideCursor();
  SetTextWindow(1, 1, ConsoleWidth, ConsoleHeight);
  TKeyCode key = 0;
  Draw(key);
  for (;;) {
    key = ReadKeyCode();
    gKeys += ' ';
    gKeys += Hex4(key);
    Draw(key);
    if (key == kKeyEsc) break;
  }
  SetTextWindow(1, 1, ConsoleWidth, ConsoleHeight);
  ClearTextWindow();
  RestoreCursor(position, shape);
  EndFullScreen();
  WriteText("Console demo ends:" + gKeys);
  WriteLineEnd();
  return 0;
}
