#include "driver/usage.h"

#include "console/console.h"
#include "driver/banner.h"
#include "driver/exit_status.h"
#include "driver/messages.h"

namespace {

// The first page is fixed text: it shows the switches as the program has
// always listed them.
constexpr std::string_view kUsagePage1[] = {
    "  command line usage: LTW  [-options]  file1  [file2, or a different path]",
    "",
    "  options:  #  matching line count [1..9]             (default is 4       )",
    "            b  batch mode; no display                 (default is no      )",
    "            c  case insensitive compare               (default is sensitiv)",
    "            d  differing chars highlighting mode      (default is on      )",
    "            h  horizontal split                       (default is vertical)",
    "            m  mask mode; show 20h .. 7Fh symbol only (default is off     )",
    "            n  line numbers off                       (default is on      )",
    "            o  obtuse compare                         (default is off     )",
    "            r  show ruler                             (default is no      )",
    "            s  sync scan 500 lines                    (default is 100     )",
    "            w  compress white space                   (default is no      )",
    "            x  HEX mode                               (default is off     )",
    "",
    " \"file1\" is the first file to compare. If \"file2\" is omitted, \"file1\" with its",
    "  extension changed to .bak will be used. If \"file2\" specifies a directory,",
    " \"file1\" (without the path portion) will be appended.",
};

constexpr std::string_view kUsagePage2[] = {
    "  In batch mode, LTW returns immediately with the following errorlevels:",
    "    0: files are identical    1: files are not identical",
    "    2: file not found         3: out of memory",
    "  In not batch mode, LTW returns with the following errorlevels:",
    "    0: exit by <ENTER>        1: exit by <ESC>",
    "    2: file not found         3: out of memory",
};

}  // namespace

void ShowUsage() {
  ClearTextWindow();
  WriteLineEnd();
  WriteLine(CentredLine(BannerText()));
  WriteLineEnd();
  for (std::string_view line : kUsagePage1) WriteLine(line);
  WriteLineEnd();
  PromptForKey();
  // On a screen the second page overwrites the prompt; into a pipe, a file
  // or onto a terminal that cannot move its cursor it starts on a line of
  // its own.
  if (ConsoleCanView()) {
    MoveCursor(1, CursorRow());
  } else {
    WriteLineEnd();
  }
  for (std::string_view line : kUsagePage2) WriteLine(line);
}
