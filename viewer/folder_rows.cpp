/*
 * Turns a row of the folder comparison into its listing line and tells which states the file
 * viewer can open. Both answers come from one table looked up by state, so a state's words and its
 * openable flag sit together. Folder names and paths pass through EscapedPath before they join the
 * line.
 */
#include "viewer/folder_rows.h"

#include <array>

#include "platform/paths.h"

namespace {

// The words each state is listed with (after them the path).
struct TStateWords {
  TPairState State;
  std::string_view Words;  // empty for the one-sided states, which name their folder
  uint8_t Opens;           // the pair can be opened in the file viewer
};

// Entries stand in the order of TPairState's values, because WordsOf indexes by value and never
// looks at State: psKind = 5 takes the sixth entry. A new state needs its entry at the matching
// place.
constexpr std::array kStateWords = std::to_array<TStateWords>({
    {TPairState::psPending, "pending", 1},
    {TPairState::psIdentical, "identical", 1},
    {TPairState::psDiffers, "differs", 1},
    {TPairState::psOnly1, "", 0},
    {TPairState::psOnly2, "", 0},
    {TPairState::psKind, "differs in kind", 0},
    {TPairState::psNotRegular, "not a regular file", 0},
    {TPairState::psCannotRead, "cannot read", 0},
    {TPairState::psNoMemory, "cannot compare", 0},
});

const TStateWords& WordsOf(TPairState state) { return kStateWords[static_cast<size_t>(state)]; }

}  // namespace

bool CanOpenPair(TPairState state) { return WordsOf(state).Opens != 0; }

std::string EscapedPath(std::string_view path, bool separators) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(path.size());
  for (const char c : path) {
    // Unsigned, since a signed char would make UTF-8 bytes from 0x80 up negative and the control
    // test below would escape them.
    const auto byte = static_cast<uint8_t>(c);
    if (c == '\n') {
      text += "\\n";
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '\\' && !separators) {
      // Doubled so that a backslash and an n in a name stay distinct from an escaped line end.
      text += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      text += "\\x";
      // High half first: 0x1B gives \x1b.
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
    } else {
      text += c;
    }
  }
  return text;
}

std::string EscapedFolderName(std::string_view folder) {
  return EscapedPath(folder, PlatformNameRules().Win32);
}

std::string ListingLine(const TFolderRow& row, std::string_view folder1, std::string_view folder2) {
  std::string line;
  if (row.State == TPairState::psOnly1 || row.State == TPairState::psOnly2) {
    line = "only in ";
    line += EscapedFolderName(row.State == TPairState::psOnly1 ? folder1 : folder2);
  } else {
    line = WordsOf(row.State).Words;
  }
  line += ": ";
  // Separators are not kept here: Path has '/' between its parts, so a backslash belongs to a
  // name.
  line += EscapedPath(row.Path);
  if (!row.Reason.empty()) line += " (" + row.Reason + ")";
  return line;
}
