// Guarded read-only maps: the bytes of a mapped file stay those it held when
// it was mapped, whatever another process then does to the file, and the
// map is refused where it could not be guarded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#include "platform/files.h"
#include "temp_dir.h"

namespace {

// What a child process does to the file; it exits 0 when every step worked.
enum class TChange { CutShort, Rewrite, Append, InPlace, OpenWithoutWaiting };

// Runs the change in a child process and gives its exit status: for
// OpenWithoutWaiting, 0 when the open went through at once, 1 when it had to
// wait for a lease. A writer that waits for a lease nobody answers (the
// system's lease-break time, 45 s) is ended after 5 s: status -1.
int ChangeInChild(const std::string& name, TChange change) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(5);
    int fd;
    switch (change) {
      case TChange::CutShort:
        // Opening to write waits until the lease is given back.
        fd = ::open(name.c_str(), O_WRONLY);
        ::_exit(fd >= 0 && ::ftruncate(fd, 0) == 0 ? 0 : 2);
      case TChange::Rewrite:
        fd = ::open(name.c_str(), O_WRONLY | O_TRUNC);
        ::_exit(fd >= 0 && ::write(fd, "changed\n", 8) == 8 ? 0 : 2);
      case TChange::Append:
        fd = ::open(name.c_str(), O_WRONLY | O_APPEND);
        ::_exit(fd >= 0 && ::write(fd, "more\n", 5) == 5 ? 0 : 2);
      case TChange::InPlace:
        fd = ::open(name.c_str(), O_WRONLY);
        ::_exit(fd >= 0 && ::pwrite(fd, "CHANGED", 7, 0) == 7 ? 0 : 2);
      case TChange::OpenWithoutWaiting:
        fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
        ::_exit(fd >= 0 ? 0 : errno == EWOULDBLOCK ? 1 : 2);
    }
    ::_exit(3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Contents(const TFileMap& map) {
  return {reinterpret_cast<const char*>(map.Bytes), map.Size};
}

std::string BigText() {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// Opens and maps the file, then closes it: the map keeps what it needs.
bool OpenAndMap(const std::string& name, TFileMap& map) {
  TFile file;
  uint32_t error = 0;
  if (OpenFile(name, file, error) != TOpenResult::Opened) return false;
  const bool mapped = MapFile(file, map);
  CloseFile(file);
  return mapped;
}

TEST(FileMap, MapsTheWholeFile) {
  TTempDir dir;
  const std::string text = BigText();
  const std::string name = dir.Write("big.txt", text);
  TFileMap map;
  ASSERT_TRUE(OpenAndMap(name, map));
  EXPECT_EQ(Contents(map), text);
  UnmapFile(map);
  EXPECT_EQ(map.Bytes, nullptr);
}

TEST(FileMap, BytesStayWhenTheFileChanges) {
  const std::string text = BigText();
  for (const TChange change : {TChange::CutShort, TChange::Rewrite}) {
    TTempDir dir;
    const std::string name = dir.Write("big.txt", text);
    TFileMap map;
    ASSERT_TRUE(OpenAndMap(name, map));
    // Held while mapped: a writer that will not wait is turned away.
    EXPECT_EQ(ChangeInChild(name, TChange::OpenWithoutWaiting), 1);
    EXPECT_EQ(ChangeInChild(name, change), 0);
    // Read to the last byte: a plain map of a file cut short would end the
    // test here with SIGBUS.
    EXPECT_EQ(Contents(map), text);
    UnmapFile(map);
    EXPECT_EQ(FileBytes(name), change == TChange::CutShort ? "" : "changed\n");
  }
}

TEST(FileMap, LetsGoWhenUnmapped) {
  TTempDir dir;
  const std::string name = dir.Write("small.txt", "one\ntwo\n");
  TFile file;
  uint32_t error = 0;
  ASSERT_EQ(OpenFile(name, file, error), TOpenResult::Opened);
  TFileMap map;
  ASSERT_TRUE(MapFile(file, map));
  UnmapFile(map);
  CloseFile(file);
  EXPECT_EQ(ChangeInChild(name, TChange::OpenWithoutWaiting), 0);
}

// What each change leaves in a file that held text.
std::string Changed(const std::string& text, TChange change) {
  switch (change) {
    case TChange::CutShort:
      return "";
    case TChange::Rewrite:
      return "changed\n";
    case TChange::Append:
      return text + "more\n";
    case TChange::InPlace:
      return "CHANGED" + text.substr(7);
    case TChange::OpenWithoutWaiting:
      break;
  }
  return text;
}

constexpr TChange kChanges[] = {TChange::CutShort, TChange::Rewrite, TChange::Append,
                                TChange::InPlace};

// How the map was made and left before the file changes.
enum class TMapped {
  HereHeld,           // on this thread, the lease still held (a load going on)
  OnEndedThread,      // on a thread that has ended since (file 2's load)
  HereLetGo,          // on this thread, then let go (a load that ended)
  OnEndedThreadLetGo  // on a thread that ended after letting go
};

// Tries a writer that will not wait until it gets in, for up to 5 s (the
// copy aside goes on beside the caller); its last status.
int OpenOnceLetGo(const std::string& name) {
  int status = 1;
  for (int i = 0; i < 5000 && status == 1; ++i) {
    status = ChangeInChild(name, TChange::OpenWithoutWaiting);
    if (status == 1) ::usleep(1000);
  }
  return status;
}

bool MapAs(TMapped how, const std::string& name, TFileMap& map) {
  const bool letGo = how == TMapped::HereLetGo || how == TMapped::OnEndedThreadLetGo;
  const bool onThread = how == TMapped::OnEndedThread || how == TMapped::OnEndedThreadLetGo;
  bool mapped = false;
  auto make = [&] {
    mapped = OpenAndMap(name, map);
    if (mapped && letGo) LetFileGo(map);
  };
  if (onThread) {
    std::thread(make).join();
  } else {
    make();
  }
  return mapped;
}

// The writer goes on at once (the guard copies the bytes aside first, or
// already did) and the map keeps what the file held, however it was made.
TEST(FileMap, EveryWriterGoesOnAndTheBytesStay) {
  const std::string text = BigText();
  for (const TMapped how : {TMapped::HereHeld, TMapped::OnEndedThread, TMapped::HereLetGo,
                            TMapped::OnEndedThreadLetGo}) {
    for (const TChange change : kChanges) {
      SCOPED_TRACE(testing::Message()
                   << "made " << static_cast<int>(how) << ", change " << static_cast<int>(change));
      TTempDir dir;
      const std::string name = dir.Write("big.txt", text);
      TFileMap map;
      ASSERT_TRUE(MapAs(how, name, map));
      const bool letGo = how == TMapped::HereLetGo || how == TMapped::OnEndedThreadLetGo;
      // Let go: once the copy beside ends, nothing is held any more, not
      // even for a writer that will not wait.
      EXPECT_EQ(letGo ? OpenOnceLetGo(name) : ChangeInChild(name, TChange::OpenWithoutWaiting),
                letGo ? 0 : 1);
      EXPECT_EQ(ChangeInChild(name, change), 0);
      EXPECT_TRUE(Contents(map) == text) << "the map's bytes changed";
      EXPECT_TRUE(FileBytes(name) == Changed(text, change)) << "the change did not land";
      UnmapFile(map);
    }
  }
  EXPECT_FALSE(MapLostPages());
}

// Lets go of the lease behind the map without a copy, as the system does
// when its lease-break time runs out (the program stopped by SIGSTOP).
bool DropLeaseBehindTheMap() {
  for (int fd = 3; fd < 1024; ++fd) {
    if (::fcntl(fd, F_GETLEASE) == F_RDLCK) return ::fcntl(fd, F_SETLEASE, F_UNLCK) == 0;
  }
  return false;
}

// A page the file no longer has reads as zeros, and the loss is told,
// instead of SIGBUS ending the program; a copy made afterwards copies the
// zeros.
TEST(FileMap, LostPagesReadAsZeros) {
  const std::string text = BigText();
  TTempDir dir;
  const std::string name = dir.Write("big.txt", text);
  TFileMap map;
  ASSERT_TRUE(OpenAndMap(name, map));
  ASSERT_TRUE(DropLeaseBehindTheMap());
  EXPECT_EQ(ChangeInChild(name, TChange::CutShort), 0);
  EXPECT_TRUE(Contents(map) == std::string(text.size(), '\0')) << "not zeros";
  EXPECT_TRUE(MapLostPages());
  LetFileGo(map);
  EXPECT_TRUE(Contents(map) == std::string(text.size(), '\0')) << "not zeros";
  UnmapFile(map);
}

TEST(FileMap, RefusedWhereItCannotBeGuarded) {
  TTempDir dir;
  uint32_t error = 0;
  TFileMap map;
  {
    // An empty file has nothing to map.
    TFile file;
    ASSERT_EQ(OpenFile(dir.Write("empty.txt", ""), file, error), TOpenResult::Opened);
    EXPECT_FALSE(MapFile(file, map));
    CloseFile(file);
  }
  {
    // A file open for writing (here by us) may change at any time.
    const std::string name = dir.Write("open.txt", "text\n");
    const int writer = ::open(name.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    TFile file;
    ASSERT_EQ(OpenFile(name, file, error), TOpenResult::Opened);
    EXPECT_FALSE(MapFile(file, map));
    CloseFile(file);
    ::close(writer);
  }
  {
    // A pipe is not a file to map.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    TFile file;
    file.Handle = ends[0];
    EXPECT_FALSE(MapFile(file, map));
    ::close(ends[0]);
    ::close(ends[1]);
  }
  EXPECT_EQ(map.Bytes, nullptr);
}

}  // namespace
