#include "compare/codepages.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr int64_t kCodePageFileSize = 512;
constexpr std::string_view kFilePrefix = "LTW-";
constexpr size_t kMaxPageName = 4;

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Code-page files are "LTW-" followed by the code-page name and an extension
// of up to two characters (the pattern "LTW-*.??", whose "?" may also stand
// for no character). The listing also has to find their hidden forms, which
// on POSIX start with a dot, so it lets anything come before "LTW-", and the
// name is checked in full here.
constexpr std::string_view kListPattern = "*LTW-*";
constexpr size_t kMaxExtension = 2;

// The code-page name inside a file name: the base name (without extension)
// from its fifth character on. False unless the name, its hidden form's dot
// taken off, starts with "LTW-" (in any case) and has an extension of at
// most two characters.
bool PageNameOf(std::string_view name, std::string_view& pageName) {
  if (name.size() < kFilePrefix.size()) return false;
  for (size_t k = 0; k < kFilePrefix.size(); k++) {
    if (Upper(name[k]) != kFilePrefix[k]) return false;
  }
  size_t dot = name.rfind('.');
  size_t end = dot != std::string_view::npos && dot >= kFilePrefix.size() ? dot : name.size();
  if (end < name.size() && name.size() - end - 1 > kMaxExtension) return false;
  pageName = name.substr(kFilePrefix.size(), end - kFilePrefix.size());
  return true;
}

// Reads exactly size bytes; false on an error or a short file.
bool ReadFully(TFile& file, uint8_t* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    uint32_t error = 0;
    int64_t got = ReadBlock(file, buffer + done, size - done, error);
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// Reads both tables of a code-page file; false when it cannot be read.
bool ReadTables(const std::string& path, TCodePage& page) {
  TFile file;
  uint32_t error = 0;
  if (OpenFile(path, file, error) != TOpenResult::Opened) return false;
  bool ok = ReadFully(file, page.Display.data(), page.Display.size()) &&
            ReadFully(file, page.Fold.data(), page.Fold.size());
  CloseFile(file);
  return ok;
}

std::string_view NamePart(std::string_view path) {
  return path.substr(LastComponentStart(path, PlatformNameRules()));
}

std::string DirectoryPart(std::string_view path) {
  return std::string(path.substr(0, path.size() - NamePart(path).size()));
}

// Adds a page, keeping room for twice an entry beside it (as a list node
// does), so that a failing load leaves memory for what the caller does next.
// False when memory ran out.
bool AddPage(TCodePages& pages, TCodePage&& page) {
  if (!HeapAvailable(2 * sizeof(TCodePage))) return false;
  try {
    pages.push_back(std::move(page));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

std::optional<TCodePages> LoadCodePages() {
  std::string program = ProgramPath();
  // Without the program's own name there is no directory to look in; the
  // built-in tables remain.
  return LoadCodePages(program.empty() ? std::string() : DirectoryPart(program));
}

std::optional<TCodePages> LoadCodePages(const std::string& directory) {
  TCodePages pages;
  if (!AddPage(pages, TCodePage{"Default", kDefaultDisplay, kDefaultFold})) return std::nullopt;

  bool ok = true;
  if (!directory.empty()) {
    std::string dir = directory;
    const TNameRules rules = PlatformNameRules();
    if (!IsPathSeparator(dir.back(), rules)) dir += rules.Separator;
    const std::string programName(NamePart(ProgramPath()));
    bool hiddenTaken = false;
    ListDirectory(dir, kListPattern, [&](const TDirEntry& entry) {
      if (!ok || !entry.Regular || entry.Size != kCodePageFileSize) return;
      if (entry.Name == programName) return;
      // A hidden file on POSIX is the dot-file form of the same name; on
      // Win32 a name starting with a dot is no code-page file's name.
      std::string_view name = entry.Name;
      if (kHiddenByDot && entry.Hidden && !name.empty() && name[0] == '.') name.remove_prefix(1);
      std::string_view pageName;
      if (!PageNameOf(name, pageName)) return;
      TCodePage found;
      if (!ReadTables(dir + entry.Name, found)) return;
      found.Name = pageName.substr(0, kMaxPageName);
      if (entry.Hidden && !hiddenTaken) {
        // The first hidden file replaces the built-in tables of "Default".
        hiddenTaken = true;
        pages.front().Display = found.Display;
        pages.front().Fold = found.Fold;
      } else if (!AddPage(pages, std::move(found))) {
        ok = false;
      }
    });
  }
  if (!ok) return std::nullopt;
  return pages;
}
