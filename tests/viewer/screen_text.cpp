#include "screen_text.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"
#include "driver/banner.h"

namespace {

// One letter per attribute the default colours use.
char AttrLetter(uint8_t attr) {
  switch (attr) {
    case 0x07:
      return '.';  // light grey on black
    case 0x08:
      return 'g';  // dark grey on black
    case 0x1F:
      return 'B';  // bright white on blue
    case 0x4F:
      return 'R';  // bright white on red
    case 0x4E:
      return 'Y';  // yellow on red
    default:
      return '?';
  }
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fixtures do not hold the version: the program's banner on a screen
// stands there as this token, padded with blanks to the banner's width, so
// that a new version changes no fixture.
constexpr std::string_view kBannerToken = "{banner}";

std::string WithBannerToken(std::string text) {
  const std::string_view banner = BannerText();
  std::string token(kBannerToken);
  token.append(banner.size() - kBannerToken.size(), ' ');
  for (size_t at = 0; (at = text.find(banner, at)) != text.npos; at += token.size()) {
    text.replace(at, banner.size(), token);
  }
  return text;
}

std::string FixturePath(const std::string& name) {
  return std::string(LTW_VIEWER_FIXTURES) + "/" + name + ".txt";
}

}  // namespace

std::string ScreenText() {
  std::ostringstream out;
  out << "# " << ConsoleWidth << "x" << ConsoleHeight
      << "; attributes: . 07 g 08 B 1F R 4F Y 4E ? other\n";
  for (int row = 1; row <= ConsoleHeight; ++row) {
    out << (row < 10 ? "0" : "") << row << '|';
    out << MemRowUtf8(row);
    // The two blanks stand in for the row number, so each attribute letter lines up under its
    // cell.
    out << "|\n  |";
    for (int col = 1; col <= ConsoleWidth; ++col) out << AttrLetter(MemCellAttr(col, row));
    out << "|\n";
  }
  return out.str();
}

std::string WithoutLoadMark(const std::string& screen) {
  // The mark is the state's last text: the top edge's lines stand in for
  // its cells, before the help hint.
  const size_t row = screen.find("\n01|");
  const size_t end = screen.find('\n', row + 1);
  if (row == screen.npos || end == screen.npos) return screen;
  std::string top = screen.substr(row, end - row);
  const size_t mark = top.find(" load ");
  const size_t hint = top.find("F1=Help");
  if (mark == top.npos || hint == top.npos || hint < mark) return screen;
  std::string lines;
  for (int k = 0; k < 5; k++) lines += "\u2500";  // ─
  top.insert(hint, lines);
  top.erase(mark, 5);
  return screen.substr(0, row) + top + screen.substr(end);
}

std::string CompareWithFixture(const std::string& name, const std::string& description) {
  const std::string actual = WithBannerToken("# " + description + "\n" + ScreenText());
  const std::string path = FixturePath(name);
  const char* update = std::getenv("LTW_UPDATE_FIXTURES");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "fixture " + path + " is missing (LTW_UPDATE_FIXTURES=1 writes it)";
  std::stringstream expected;
  expected << in.rdbuf();
  const std::vector<std::string> want = SplitLines(expected.str());
  const std::vector<std::string> got = SplitLines(actual);
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "<none>";
    const std::string g = i < got.size() ? got[i] : "<none>";
    if (w != g) {
      return name + ": line " + std::to_string(i + 1) + " differs\n  expected: " + w +
             "\n  actual:   " + g + "\n" + actual;
    }
  }
  return {};
}
