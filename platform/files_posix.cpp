// The file layer on POSIX systems. Names are byte strings exactly as the
// system gives and takes them; the error numbers are errno values.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/pattern.h"

// These constants have external linkage only because files.h declares them extern; a plain const
// at namespace scope would be private to this file.
const char kPathSeparator = '/';
const bool kColonSeparates = false;
const bool kHiddenByDot = true;

namespace {

// A character device other than the null device (whose device number is
// looked up once, from /dev/null itself).
bool IsRefusedDevice(const struct stat& info) {
  if (!S_ISCHR(info.st_mode)) return false;
  static const dev_t null = [] {
    struct stat nullInfo;
    return ::stat("/dev/null", &nullInfo) == 0 && S_ISCHR(nullInfo.st_mode) ? nullInfo.st_rdev
                                                                            : dev_t(-1);
  }();
  return info.st_rdev != null;
}

}  // namespace

TOpenResult OpenFile(const std::string& name, TFile& file, uint32_t& errorNumber) {
  file.Handle = -1;
  if (name.empty()) {
    errorNumber = ENOENT;
    return TOpenResult::Failed;
  }
  const bool standardInput = name == kStandardInputName;
  // A character device is refused before it is opened: opening a serial
  // port may wait for its line, a terminal's reads wait for keys and
  // /dev/zero never ends. The null device stays: it is the empty file
  // scripts compare with.
  struct stat info;
  if (!standardInput && ::stat(name.c_str(), &info) == 0 && IsRefusedDevice(info)) {
    return TOpenResult::Device;
  }
  int fd;
  do {
    fd = standardInput ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                       : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    errorNumber = static_cast<uint32_t>(errno);
    return TOpenResult::Failed;
  }
  // The name may have been replaced by a device between the two looks.
  if (!standardInput && ::fstat(fd, &info) == 0 && IsRefusedDevice(info)) {
    ::close(fd);
    return TOpenResult::Device;
  }
  file.Handle = fd;
  return TOpenResult::Opened;
}

bool StandardInputClosed() { return ::fcntl(STDIN_FILENO, F_GETFD) == -1 && errno == EBADF; }

int64_t ReadBlock(TFile& file, void* buffer, size_t size, uint32_t& errorNumber) {
  if (file.Handle < 0) {
    errorNumber = EBADF;
    return -1;
  }
  for (;;) {
    ssize_t got = ::read(static_cast<int>(file.Handle), buffer, size);
    // A short count goes back as it is: a pipe may give fewer bytes than asked for long before its
    // end.
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    errorNumber = static_cast<uint32_t>(errno);
    return -1;
  }
}

bool SeekFile(TFile& file, int64_t offset, uint32_t& errorNumber) {
  // A pipe or FIFO has no offset, so lseek refuses it with ESPIPE.
  if (::lseek(static_cast<int>(file.Handle), static_cast<off_t>(offset), SEEK_SET) < 0) {
    errorNumber = static_cast<uint32_t>(errno);
    return false;
  }
  return true;
}

void CloseFile(TFile& file) {
  // A close cut short by a signal is not retried: Linux has already freed the number, and another
  // thread may have been given it since.
  if (file.Handle >= 0) ::close(static_cast<int>(file.Handle));
  file.Handle = -1;
}

int64_t RegularFileSize(TFile& file) {
  struct stat info;
  if (file.Handle < 0 || ::fstat(static_cast<int>(file.Handle), &info) != 0) return -1;
  if (!S_ISREG(info.st_mode)) return -1;
  // Standard input may be a file that was read in part before the program
  // started: its reading goes on from there, as from a pipe (and a map of
  // the whole file would take the bytes before it too).
  if (::lseek(static_cast<int>(file.Handle), 0, SEEK_CUR) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool IsRegularFile(const std::string& name) {
  struct stat info;
  if (name.empty() || ::stat(name.c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode);
}

// PATH_MAX counts the terminating null: where it is 4096, the longest name that fits has 4095
// bytes.
bool NameFitsPlatform(const std::string& name) { return name.size() < PATH_MAX; }

bool SameFile(const std::string& name1, const std::string& name2) {
  struct stat info1;
  struct stat info2;
  // stat follows symbolic links, so a link and its target, or two hard links, are the same file; a
  // missing name matches nothing, not even itself.
  if (::stat(name1.c_str(), &info1) != 0 || ::stat(name2.c_str(), &info2) != 0) return false;
  return info1.st_dev == info2.st_dev && info1.st_ino == info2.st_ino;
}

bool IsDirectory(const std::string& name) {
  struct stat info;
  if (name.empty() || ::stat(name.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode);
}

void ListDirectory(const std::string& dir, std::string_view pattern,
                   const std::function<void(const TDirEntry&)>& visit) {
  std::string prefix = dir.empty() ? std::string("./") : dir;
  if (prefix.back() != '/') prefix += '/';
  DIR* stream = ::opendir(prefix.c_str());
  if (stream == nullptr) return;
  while (const dirent* found = ::readdir(stream)) {
    TDirEntry entry;
    entry.Name = found->d_name;
    if (!MatchesPattern(entry.Name, pattern)) continue;
    struct stat info;
    std::string full = prefix + entry.Name;
    // A link is listed under its own name but with its target's size and kind.
    if (::stat(full.c_str(), &info) == 0) {
      entry.Size = static_cast<int64_t>(info.st_size);
      entry.Regular = S_ISREG(info.st_mode);
    } else {
      // A dangling link or an entry that vanished meanwhile.
      entry.Size = 0;
      entry.Regular = false;
    }
    entry.Hidden = entry.Name[0] == '.';
    visit(entry);
  }
  ::closedir(stream);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

std::string ProgramPath() {
  std::string path(256, '\0');
  for (;;) {
    // readlink cuts a long path silently and adds no null, so only a length below the buffer size
    // proves the path whole: exactly 256 bytes in the first buffer leads to another try with 512.
    ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < path.size()) {
      path.resize(static_cast<size_t>(length));
      break;
    }
    // Possibly cut short: try again with a larger buffer.
    if (path.size() >= PATH_MAX * 4) return {};
    path.resize(path.size() * 2);
  }
  return path;
}

// Asks the open descriptor, so renaming or replacing the name afterwards does not alter the
// answer.
bool IsRegularFile(const TFile& file) {
  struct stat info;
  return file.Handle >= 0 && ::fstat(static_cast<int>(file.Handle), &info) == 0 &&
         S_ISREG(info.st_mode);
}
