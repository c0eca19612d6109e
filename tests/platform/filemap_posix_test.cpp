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

#include "platform/files.h"
#include "temp_dir.h"

namespace {

// What a child process does to the file; it exits 0 when every step worked.
enum class TChange { CutShort, Rewrite, OpenWithoutWaiting };

// Runs the change in a child process and gives its exit status: for
// OpenWithoutWaiting, 0 when the open went through at once, 1 when it had to
// wait for a lease.
int ChangeInChild(const std::string& name, TChange change) {
  const pid_t child = ::fork();
  if (child == 0) {
    int fd;
    switch (change) {
      case TChange::CutShort:
        // Opening to write waits until the lease is given back.
        fd = ::open(name.c_str(), O_WRONLY);
        ::_exit(fd >= 0 && ::ftruncate(fd, 0) == 0 ? 0 : 2);
      case TChange::Rewrite:
        fd = ::open(name.c_str(), O_WRONLY | O_TRUNC);
        ::_exit(fd >= 0 && ::write(fd, "changed\n", 8) == 8 ? 0 : 2);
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
