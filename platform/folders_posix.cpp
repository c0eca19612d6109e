// Folder walking on POSIX: readdir, its d_type telling the kind of most
// entries; a link or an entry of a kind not told looked at with fstatat
// without following links, a link's target read with readlinkat.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/folders.h"

const bool kNamesIgnoreCase = false;

namespace {

TEntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return TEntryKind::ekFile;
  if (S_ISDIR(mode)) return TEntryKind::ekFolder;
  if (S_ISLNK(mode)) return TEntryKind::ekLink;
  return TEntryKind::ekOther;
}

// The kind the listing tells of an entry into kind; 0 for a link (its
// target is read) and for a kind not told (DT_UNKNOWN: fstatat tells).
uint8_t ListedKind(unsigned char type, TEntryKind& kind) {
  switch (type) {
    case DT_REG:
      kind = TEntryKind::ekFile;
      return 1;
    case DT_DIR:
      kind = TEntryKind::ekFolder;
      return 1;
    case DT_FIFO:
    case DT_CHR:
    case DT_BLK:
    case DT_SOCK:
      kind = TEntryKind::ekOther;
      return 1;
    default:
      return 0;
  }
}

// The target text of the link `name` in the folder open as `dir`.
std::string LinkText(int dir, const char* name, int64_t size) {
  std::string target(static_cast<size_t>(size > 0 ? size : 64), '\0');
  for (;;) {
    const ssize_t got = ::readlinkat(dir, name, target.data(), target.size());
    if (got < 0) return {};
    if (static_cast<size_t>(got) < target.size()) {
      target.resize(static_cast<size_t>(got));
      return target;
    }
    target.resize(target.size() * 2);  // the link changed, or its size was not told
  }
}

}  // namespace

TListResult ListFolder(const std::string& folder, std::vector<TFolderEntry>& entries,
                       uint32_t& errorNumber) {
  entries.clear();
  DIR* stream = ::opendir(folder.c_str());
  if (stream == nullptr) {
    errorNumber = static_cast<uint32_t>(errno);
    return TListResult::lrFailed;
  }
  const int dir = ::dirfd(stream);
  for (;;) {
    errno = 0;
    const dirent* found = ::readdir(stream);
    if (found == nullptr) {
      if (errno == 0) break;
      errorNumber = static_cast<uint32_t>(errno);
      ::closedir(stream);
      return TListResult::lrFailed;
    }
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    TFolderEntry entry;
    entry.Name = name;
    if (ListedKind(found->d_type, entry.Kind)) {
      entry.SizeUnknown = 1;
      entries.push_back(std::move(entry));
      continue;
    }
    struct stat info;
    if (::fstatat(dir, found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.Kind = KindOf(info.st_mode);
      entry.Size = static_cast<int64_t>(info.st_size);
      entry.ChangedAt = static_cast<int64_t>(info.st_mtime);
      if (entry.Kind == TEntryKind::ekLink)
        entry.LinkTarget = LinkText(dir, found->d_name, entry.Size);
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(stream);
  return TListResult::lrListed;
}

uint8_t LookAtEntry(const std::string& name, int64_t& size, int64_t& changedAt) {
  struct stat info;
  if (::fstatat(AT_FDCWD, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  size = static_cast<int64_t>(info.st_size);
  changedAt = static_cast<int64_t>(info.st_mtime);
  return 1;
}

std::string PairingKey(std::string_view name) { return std::string(name); }
