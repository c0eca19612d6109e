/*
 * Turns the text of a colours file into one attribute per role plus warnings, and turns changed
 * attributes back into text. Lines cuts the text without losing a byte, ReadLine judges one line,
 * and ReadRoles gathers the results and remembers which line set which role. WriteColorText needs
 * that memory to replace lines in place. ReadColorFile and SaveColorFile put file access around
 * this; saving reads the file afresh and merges into it, so that edits made there to other roles
 * in the meantime survive.
 */
#include "viewer/color_file.h"

#include <array>

#include "platform/error_text.h"
#include "platform/files.h"
#include "platform/settings.h"

namespace {

// The 16 colours by number; the names a user writes.
constexpr std::array<std::string_view, 16> kColorNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light-grey",    "dark-grey", "light-blue", "light-green", "light-cyan",
    "light-red", "light-magenta", "yellow",    "white",
};

// Other spellings a user may write.
struct TColorAlias {
  std::string_view Name;
  uint8_t Color;
};
// The numbers are positions in kColorNames. Aliases are accepted when reading; ColorName gives
// back the kColorNames spelling.
constexpr std::array<TColorAlias, 2> kColorAliases = {{{"light-gray", 7}, {"dark-gray", 8}}};

// Larger files are no colours file.
constexpr int64_t kMostBytes = 1 << 20;
// Warnings of one file shown at most; the rest are counted.
constexpr size_t kMostWarnings = 10;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The match is exact and case-sensitive, so "Red" is not a colour.
std::optional<uint8_t> ColorNumber(std::string_view name) {
  for (size_t k = 0; k < kColorNames.size(); ++k) {
    if (kColorNames[k] == name) return static_cast<uint8_t>(k);
  }
  for (const TColorAlias& alias : kColorAliases) {
    if (alias.Name == name) return alias.Color;
  }
  return std::nullopt;
}

std::optional<TColorRole> RoleNamed(std::string_view name) {
  for (int k = 0; k < kColorRoles; ++k) {
    if (kColorRoleTable[k].Name == name) return static_cast<TColorRole>(k);
  }
  return std::nullopt;
}

// A name as a warning quotes it: at most 40 bytes.
std::string Quoted(std::string_view name) {
  constexpr size_t kMost = 40;
  std::string shown(name.substr(0, kMost));
  if (name.size() > kMost) shown += "...";
  return "\"" + shown + "\"";
}

// The words of a text, split at blanks.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t k = 0;
  while (k < text.size()) {
    while (k < text.size() && IsBlank(text[k])) ++k;
    // After trailing blanks start is the end of the text, and the length check below then adds no
    // empty word.
    const size_t start = k;
    while (k < text.size() && !IsBlank(text[k])) ++k;
    if (k > start) words.push_back(text.substr(start, k - start));
  }
  return words;
}

// One line of the file, without its line end.
struct TLine {
  std::string_view Text;
  std::string_view End;  // "\n", "\r\n" or nothing (the last line)
};

// Text and End of all the lines joined give the input back byte for byte, which WriteColorText
// relies on. "a\r\nb" gives "a" with "\r\n", then "b" with no end; a final line feed adds no empty
// line after it. The views point into the caller's text, which must outlive them.
std::vector<TLine> Lines(std::string_view text) {
  std::vector<TLine> lines;
  while (!text.empty()) {
    const size_t feed = text.find('\n');
    if (feed == std::string_view::npos) {
      lines.push_back({text, {}});
      break;
    }
    const size_t end = feed > 0 && text[feed - 1] == '\r' ? feed - 1 : feed;
    lines.push_back({text.substr(0, end), text.substr(end, feed + 1 - end)});
    text.remove_prefix(feed + 1);
  }
  return lines;
}

// What one line says.
struct TLineRead {
  std::optional<TColorRole> Role;  // a role and its colours, when readable
  uint8_t Attr = 0;
  std::string Problem;  // why it cannot be read; empty when it can (or is blank)
};

TLineRead ReadLine(std::string_view line) {
  TLineRead read;
  const std::string_view text = Trimmed(line);
  // A '#' opens a comment only as the first character that is not blank. Placed after the colours
  // it makes extra words, and the line is reported as a problem.
  if (text.empty() || text.front() == '#') return read;
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    read.Problem = "expected \"role = foreground on background\"";
    return read;
  }
  const std::string_view name = Trimmed(text.substr(0, equals));
  const std::optional<TColorRole> role = RoleNamed(name);
  if (!role) {
    read.Problem = "unknown role " + Quoted(name);
    return read;
  }
  const std::vector<std::string_view> words = Words(text.substr(equals + 1));
  if (words.size() != 3 || words[1] != "on") {
    read.Problem = "expected \"foreground on background\" after \"" + std::string(name) + " =\"";
    return read;
  }
  const std::optional<uint8_t> fore = ColorNumber(words[0]);
  const std::optional<uint8_t> back = ColorNumber(words[2]);
  if (!fore || !back) {
    read.Problem = "unknown colour " + Quoted(fore ? words[2] : words[0]);
    return read;
  }
  read.Role = role;
  // Foreground in the low four bits, background in the high four: "white on red" is 15 | (4 << 4)
  // = 0x4F.
  read.Attr = static_cast<uint8_t>(*fore | (*back << 4));
  return read;
}

// The readable line of each role (the first), by line index; -1 for none.
struct TRoleLines {
  std::array<int32_t, kColorRoles> Line{};
  TColorText Read;
};

TRoleLines ReadRoles(const std::vector<TLine>& lines) {
  TRoleLines roles;
  roles.Line.fill(-1);
  for (size_t k = 0; k < lines.size(); ++k) {
    const auto number = static_cast<int32_t>(k + 1);
    const TLineRead read = ReadLine(lines[k].Text);
    if (!read.Problem.empty()) {
      roles.Read.Warnings.push_back({number, read.Problem});
      continue;
    }
    if (!read.Role) continue;
    // A reference into roles.Line, so storing k below also marks the role as given for later
    // lines. These indexes count from 0, while warnings count lines from 1.
    int32_t& first = roles.Line[*read.Role];
    if (first >= 0) {
      roles.Read.Warnings.push_back(
          {number, "role \"" + std::string(kColorRoleTable[*read.Role].Name) + "\" again (line " +
                       std::to_string(first + 1) + " gives it)"});
      continue;
    }
    first = static_cast<int32_t>(k);
    roles.Read.Colors[*read.Role] = read.Attr;
  }
  return roles;
}

// The file's bytes, up to a little past kMostBytes; false when it cannot be
// opened or read, with the system's number.
bool ReadBytes(const std::string& path, std::string& text, uint32_t& error) {
  TFile handle;
  if (OpenFile(path, handle, error) != TOpenResult::Opened) return false;
  char block[16384];
  int64_t n = 0;
  while ((n = ReadBlock(handle, block, sizeof block, error)) > 0) {
    text.append(block, static_cast<size_t>(n));
    // Leaving here keeps n positive, so the call returns true with more than kMostBytes in text;
    // ReadColorFile tells an oversized file by that.
    if (static_cast<int64_t>(text.size()) > kMostBytes) break;
  }
  CloseFile(handle);
  return n >= 0;
}

std::string RoleLine(TColorRole role, uint8_t attr) {
  return std::string(kColorRoleTable[role].Name) + " = " + ColorPairText(attr);
}

}  // namespace

// The mask keeps the index inside the 16 names for any byte.
std::string_view ColorName(uint8_t color) { return kColorNames[color & 0x0F]; }

std::string ColorPairText(uint8_t attr) {
  return std::string(ColorName(attr & 0x0F)) + " on " + std::string(ColorName(attr >> 4));
}

TColorText ReadColorText(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    // One NUL byte discards the whole text: even lines that could be read are ignored and the
    // defaults returned.
    return TColorText{DefaultColorSet(), {{0, "not a text file (it holds NUL bytes)"}}};
  }
  return ReadRoles(Lines(text)).Read;
}

std::string WriteColorText(std::string_view text, const TColorSet& colors) {
  const std::vector<TLine> lines = Lines(text);
  const TRoleLines roles = ReadRoles(lines);
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const TLine& line : lines) out.emplace_back(line.Text);
  std::string added;
  // Added lines take the first line's ending, so they match a "\r\n" file; an empty text gets
  // "\n".
  const std::string_view end = !lines.empty() && lines[0].End == "\r\n" ? "\r\n" : "\n";
  for (int k = 0; k < kColorRoles; ++k) {
    const auto role = static_cast<TColorRole>(k);
    // Compared with what the text already gives, defaults included: a role without a line whose
    // colours are the default ones gets no line.
    if (colors[k] == roles.Read.Colors[k]) continue;
    if (roles.Line[k] >= 0) {
      // The whole line is replaced, so its own spacing goes; its End is put back below. For a role
      // given twice this is the first readable line, the one ReadRoles obeys.
      out[static_cast<size_t>(roles.Line[k])] = RoleLine(role, colors[k]);
    } else {
      added += RoleLine(role, colors[k]);
      added += end;
    }
  }
  std::string result;
  for (size_t k = 0; k < lines.size(); ++k) {
    result += out[k];
    result += lines[k].End;
  }
  // Without this, the first added line would be glued to a last line that has no line end.
  if (!added.empty() && !lines.empty() && lines.back().End.empty()) result += end;
  return result + added;
}

TColorFile ReadColorFile(const std::string& path, bool named) {
  TColorFile file;
  auto whole = [&](std::string_view what) {
    file.Warnings.push_back(path + ": " + std::string(what));
  };
  // Tested before the regular-file check, so that a directory gets a warning even when the file
  // was not named.
  if (IsDirectory(path)) {
    whole("is a directory");
    return file;
  }
  if (!named && !IsRegularFile(path)) return file;  // no file of one's own: the defaults
  std::string text;
  uint32_t error = 0;
  if (!ReadBytes(path, text, error)) {
    whole(error != 0 ? "cannot be read: " + SystemErrorUtf8(error) : "cannot be read");
    return file;
  }
  if (static_cast<int64_t>(text.size()) > kMostBytes) {
    whole("is too large for a colours file");
    return file;
  }
  const TColorText read = ReadColorText(text);
  file.Colors = read.Colors;
  for (size_t k = 0; k < read.Warnings.size(); ++k) {
    // With 13 warnings the first ten are listed and this entry says "3 more", so Warnings ends up
    // with 11 entries.
    if (k == kMostWarnings) {
      whole(std::to_string(read.Warnings.size() - k) + " more lines cannot be read");
      break;
    }
    const TColorWarning& warning = read.Warnings[k];
    if (warning.Line == 0) {
      whole(warning.What);
    } else {
      file.Warnings.push_back(path + ":" + std::to_string(warning.Line) + ": " + warning.What);
    }
  }
  return file;
}

std::string SaveColorFile(const std::string& path, const TColorSet& before,
                          const TColorSet& after) {
  if (path.empty()) return "No place for a colours file (HOME is not set)";
  std::string text;
  // With no file there, text stays empty and reads as the defaults; the roles that then differ
  // from the defaults become the lines of the new file.
  if (IsRegularFile(path)) {
    uint32_t error = 0;
    if (!ReadBytes(path, text, error)) return "Cannot read " + path + ": " + SystemErrorUtf8(error);
  }
  // A file that is no colours file is not written over.
  if (text.find('\0') != std::string::npos) return path + " is not a text file: not saved";
  // The file's colours, with those of the roles changed here.
  TColorSet colors = ReadColorText(text).Colors;
  for (size_t k = 0; k < colors.size(); ++k) {
    // A role stepped away and back again counts as unchanged, so the file's colours for it stand
    // even if they differ from before.
    if (after[k] != before[k]) colors[k] = after[k];
  }
  const uint32_t error = ReplaceFileBytes(path, WriteColorText(text, colors));
  if (error != 0) return "Cannot save " + path + ": " + SystemErrorUtf8(error);
  return {};
}
