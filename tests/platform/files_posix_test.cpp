// The POSIX file layer: opening and reading with the system's error
// numbers, directory tests, listings matched against a pattern, and the
// program's own path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"
#include "temp_dir.h"

namespace {

TEST(Files, OpenReadAndClose) {
  TTempDir dir;
  std::string name = dir.Write("data.bin", std::string(70000, 'x'));
  TFile file;
  uint32_t error = 0;
  ASSERT_EQ(OpenFile(name, file, error), TOpenResult::Opened);
  std::vector<char> buffer(32768);
  int64_t total = 0;
  for (int64_t got; (got = ReadBlock(file, buffer.data(), buffer.size(), error)) > 0;) {
    total += got;
  }
  EXPECT_EQ(total, 70000);
  EXPECT_EQ(ReadBlock(file, buffer.data(), buffer.size(), error), 0);  // stays at the end
  CloseFile(file);
  EXPECT_EQ(file.Handle, -1);
}

// A regular file reads on from wherever its read position is set, again
// after reads, and from nothing past its end; a pipe refuses.
TEST(Files, SeekSetsWhereTheNextReadStarts) {
  TTempDir dir;
  std::string name = dir.Write("data.txt", "0123456789");
  TFile file;
  uint32_t error = 0;
  ASSERT_EQ(OpenFile(name, file, error), TOpenResult::Opened);
  char buffer[16];
  auto readFrom = [&](int64_t offset) {
    EXPECT_TRUE(SeekFile(file, offset, error));
    const int64_t got = ReadBlock(file, buffer, sizeof(buffer), error);
    return std::string(buffer, static_cast<size_t>(std::max<int64_t>(got, 0)));
  };
  EXPECT_EQ(readFrom(7), "789");
  EXPECT_EQ(readFrom(2), "23456789");
  EXPECT_EQ(readFrom(0), "0123456789");
  EXPECT_EQ(readFrom(10), "");
  EXPECT_EQ(readFrom(25), "");
  CloseFile(file);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  TFile pipe;
  pipe.Handle = ends[0];
  EXPECT_FALSE(SeekFile(pipe, 1, error));
  EXPECT_EQ(error, static_cast<uint32_t>(ESPIPE));
  CloseFile(pipe);
  ::close(ends[1]);
}

TEST(Files, ErrorNumbersAreErrno) {
  TTempDir dir;
  TFile file;
  uint32_t error = 0;
  EXPECT_EQ(OpenFile((dir.Path / "missing").string(), file, error), TOpenResult::Failed);
  EXPECT_EQ(error, static_cast<uint32_t>(ENOENT));
  EXPECT_EQ(OpenFile("", file, error), TOpenResult::Failed);
  EXPECT_EQ(error, static_cast<uint32_t>(ENOENT));

  // A directory opens for reading, and the read fails.
  ASSERT_EQ(OpenFile(dir.MakeDir("sub"), file, error), TOpenResult::Opened);
  char buffer[16];
  EXPECT_EQ(ReadBlock(file, buffer, sizeof(buffer), error), -1);
  EXPECT_EQ(error, static_cast<uint32_t>(EISDIR));
  CloseFile(file);

  TFile closed;
  EXPECT_EQ(ReadBlock(closed, buffer, sizeof(buffer), error), -1);
  EXPECT_EQ(error, static_cast<uint32_t>(EBADF));
}

// A character device is refused unopened, whatever its reads would do (end
// at once, never end, wait for keys); a FIFO opens as a stream, and
// standard input opens whatever it is; the null device is read as empty.
TEST(Files, CharacterDevicesAreRefused) {
  TTempDir dir;
  const std::string fifo = (dir.Path / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Both ends held here: opening the FIFO to read does not wait for a writer.
  const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  struct TCase {
    std::string Name;
    TOpenResult Expected;
  };
  const TCase cases[] = {
      {"/dev/null", TOpenResult::Opened},  // the empty file scripts compare with
      {"/dev/zero", TOpenResult::Device},
      {"/dev/urandom", TOpenResult::Device},
      {fifo, TOpenResult::Opened},
      {dir.Write("a.txt", "a\n"), TOpenResult::Opened},
      {std::string(kStandardInputName), TOpenResult::Opened},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFile file;
    uint32_t error = 0;
    EXPECT_EQ(OpenFile(c.Name, file, error), c.Expected);
    EXPECT_EQ(file.Handle == -1, c.Expected != TOpenResult::Opened);
    CloseFile(file);
  }
  ::close(held);
}

TEST(Files, IsDirectory) {
  TTempDir dir;
  std::string sub = dir.MakeDir("sub");
  EXPECT_TRUE(IsDirectory(sub));
  EXPECT_TRUE(IsDirectory(sub + "/"));
  EXPECT_FALSE(IsDirectory(dir.Write("file", "x")));
  EXPECT_FALSE(IsDirectory((dir.Path / "missing").string()));
  EXPECT_FALSE(IsDirectory(""));
}

// The defaulted equality compares all four fields, so one EXPECT_EQ checks a whole listing.
struct TListed {
  std::string Name;
  int64_t Size;
  bool Hidden;
  bool Regular;
  friend bool operator==(const TListed&, const TListed&) = default;
};

std::vector<TListed> List(const std::string& dir, std::string_view pattern) {
  std::vector<TListed> listed;
  ListDirectory(dir, pattern, [&](const TDirEntry& entry) {
    // A directory's size is the file system's business.
    listed.push_back({entry.Name, entry.Regular ? entry.Size : 0, entry.Hidden, entry.Regular});
  });
  // The order is by byte value, so capitals come first: "LTW-DIR.XY" sorts before "ltw-1251.tb".
  std::sort(listed.begin(), listed.end(),
            [](const TListed& a, const TListed& b) { return a.Name < b.Name; });
  return listed;
}

TEST(Files, ListingMatchesThePatternWithoutRegardToCase) {
  TTempDir dir;
  dir.Write("LTW-866.TB", std::string(512, 't'));
  dir.Write("ltw-1251.tb", std::string(512, 'u'));
  dir.Write(".LTW-437.TB", std::string(12, 'v'));
  dir.Write("LTW-850.TBL", "w");
  dir.Write("other.txt", "x");
  dir.MakeDir("LTW-DIR.XY");
  std::string root = dir.Path.string();
  EXPECT_EQ(List(root, "LTW-*.??"), (std::vector<TListed>{
                                        {"LTW-866.TB", 512, false, true},
                                        {"LTW-DIR.XY", 0, false, false},
                                        {"ltw-1251.tb", 512, false, true},
                                    }));
  EXPECT_EQ(List(root, "*LTW-*.??").size(), 4u);
  EXPECT_EQ(List(root, "*LTW-437*"), (std::vector<TListed>{{".LTW-437.TB", 12, true, true}}));
  EXPECT_EQ(List(root, "?ther.TXT"), (std::vector<TListed>{{"other.txt", 1, false, true}}));
  EXPECT_TRUE(List(root, "ther.txt").empty());
  EXPECT_TRUE(List((dir.Path / "missing").string(), "*").empty());
}

TEST(Files, ProgramPathNamesThisProgram) {
  std::string path = ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // Depends on the test binary's name: renaming it means changing this string.
  EXPECT_NE(path.find("platform_test"), std::string::npos);
}

TEST(Files, Separators) {
  EXPECT_EQ(kPathSeparator, '/');
  EXPECT_FALSE(kColonSeparates);
}

}  // namespace
