/*
 * Finds the settings path from the environment and replaces a file by writing a temporary sibling,
 * then renaming it over the target. Links are resolved first, because both the folder to create
 * and the temporary's name derive from the final target. A failure before the rename removes the
 * temporary and leaves the target's contents alone.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/settings.h"

namespace {

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a chain of symbolic links ends at (the path itself when it is
// none, or does not exist yet).
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) return path;
    target.resize(static_cast<size_t>(n));
    // A relative target counts from the link's own folder: /a/b pointing to ../c becomes /a/../c.
    // A dangling link resolves too, since the next lstat fails and returns the missing target.
    path = target[0] == '/' ? target : FolderOf(path) + "/" + target;
  }
  return path;
}

// Makes the folder and those above it that are missing; 0 or errno.
uint32_t MakeFolders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  const std::string parent = FolderOf(folder);
  // FolderOf gives "/" and "." back unchanged, which ends the recursion.
  if (parent != folder) {
    const uint32_t error = MakeFolders(parent);
    if (error != 0) return error;
  }
  // EEXIST is accepted because another process may make the folder after the stat above.
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return static_cast<uint32_t>(errno);
  return 0;
}

}  // namespace

std::string SettingsFilePath(std::string_view name) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/')
    return std::string(config) + "/linetwin/" + std::string(name);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return std::string(home) + "/.config/linetwin/" + std::string(name);
}

uint32_t ReplaceFileBytes(const std::string& path, std::string_view bytes) {
  const std::string target = FollowLinks(path);
  const std::string folder = FolderOf(target);
  uint32_t error = MakeFolders(folder);
  if (error != 0) return error;
  std::string temp = target + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return static_cast<uint32_t>(errno);
  // Takes errno by value, before close and unlink can overwrite it.
  auto fail = [&](int number) {
    ::close(fd);
    ::unlink(temp.c_str());
    return static_cast<uint32_t>(number);
  };
  // The old file's permissions, or those of a new file under the umask.
  struct stat old {};
  mode_t mode = 0;
  if (::stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A umask of 022 gives 0644 here; mkstemp alone would leave 0600.
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) return fail(errno);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    // Calling fail here would close the descriptor a second time.
    error = static_cast<uint32_t>(errno);
    ::unlink(temp.c_str());
    return error;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    error = static_cast<uint32_t>(errno);
    ::unlink(temp.c_str());
    return error;
  }
  return 0;
}
