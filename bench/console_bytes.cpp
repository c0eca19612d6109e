// ltw-console-bytes: how many bytes the terminal backend sends for a full
// redraw, for no change, for one changed row, for one changed cell and for a
// scroll by one row, at 80 x 25 and 240 x 70. Each size runs in a child on a
// fresh pseudo-terminal; the parent counts what arrives between markers.
//
// The figures are compared with the size of the screen in cells, and the
// one-row change with the width of a row: it must cost about a row. Exit
// status 1 when it costs more than four bytes a cell of the row.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace {

constexpr std::string_view kMarker = "\x1b_ltw-mark\x1b\\";

const char* const kPhases[] = {"full redraw", "no change", "one row changed", "one cell changed",
                               "scroll by one row"};

void Mark() {
  FlushOutput();
  [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, kMarker.data(), kMarker.size());
}

// A screen like the viewer's: a frame, text rows in two colours, some
// highlighted characters.
void DrawRows(int first) {
  DrawBox(1, 1, ConsoleWidth, 3, 0x1F, 0x1E, " old.txt | new.txt ");
  for (int row = 4; row <= ConsoleHeight; ++row) {
    const int line = first + row;
    std::string text = "line " + std::to_string(line) + " of the file, some words to compare";
    text.resize(ConsoleWidth, ' ');
    const uint8_t attr = line % 7 == 0 ? 0x4F : 0x1F;
    PutString(text, row, 1, attr);
    if (attr == 0x4F) PutRepeated(3, 'X', row, 10, 0x4E);
  }
}

int Child() {
  ConsoleInit();
  if (!BeginFullScreen()) return 3;
  HideCursor();
  DrawRows(0);
  Mark();  // full redraw
  DrawRows(0);
  Mark();  // no change
  PutString(std::string(ConsoleWidth, '#'), ConsoleHeight / 2, 1, 0x1F);
  Mark();  // one row
  PutString("*", ConsoleHeight / 2 + 1, 5, 0x1F);
  Mark();  // one cell
  DrawRows(1);
  Mark();  // scroll
  EndFullScreen();
  return 0;
}

// Runs the child on a pseudo-terminal of the size; the bytes of each phase.
std::vector<size_t> Measure(int width, int height, const char* self) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
  const std::string slaveName = ptsname(master);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(width);
  size.ws_row = static_cast<unsigned short>(height);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    setenv("TERM", "xterm-256color", 1);
    execl(self, self, "--child", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string received;
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 10000) <= 0) break;
    char buffer[65536];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has gone
    received.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  std::vector<size_t> counts;
  size_t from = 0;
  // The first phase starts where full-screen mode was entered.
  const size_t enter = received.find("\x1b[?1049h");
  if (enter != std::string::npos) from = enter;
  for (size_t at; (at = received.find(kMarker, from)) != std::string::npos;) {
    counts.push_back(at - from);
    from = at + kMarker.size();
  }
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return Child();
  bool ok = true;
  for (const auto& [width, height] : {std::pair{80, 25}, std::pair{240, 70}}) {
    const std::vector<size_t> counts = Measure(width, height, argv[0]);
    if (counts.size() != std::size(kPhases)) {
      std::printf("%dx%d: the child did not finish\n", width, height);
      return 1;
    }
    const double cells = static_cast<double>(width) * height;
    std::printf("%dx%d (%d cells):\n", width, height, width * height);
    for (size_t i = 0; i < counts.size(); ++i) {
      std::printf("  %-18s %7zu bytes  %6.2f bytes/cell of the screen  %6.2f bytes/cell of a row\n",
                  kPhases[i], counts[i], static_cast<double>(counts[i]) / cells,
                  static_cast<double>(counts[i]) / static_cast<double>(width));
    }
    if (counts[2] > static_cast<size_t>(4 * width)) ok = false;
    if (counts[1] > 16) ok = false;
  }
  return ok ? 0 : 1;
}
