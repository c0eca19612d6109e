// The platform's file layer for the fuzz targets: files and directories that
// exist only in memory, with the sizes of the blocks each read returns and an
// optional read error, so that a target decides everything the loader sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct TFakeFile {
  std::string Bytes;
  // The most each read returns, used in turn (a read never returns more than
  // asked for); empty means "as much as asked for".
  std::vector<size_t> Blocks;
  // A read that would start at or after this offset fails (EIO) instead.
  size_t FailAt = SIZE_MAX;
  // A regular file tells its size when opened; otherwise it reads like a pipe.
  bool Regular = true;
  // After this many reads the file is cut to CutTo bytes (as another program
  // truncating it while it is read would); SIZE_MAX: never.
  size_t CutAfterReads = SIZE_MAX;
  size_t CutTo = 0;
  // The bytes the reads have given so far.
  size_t Delivered = 0;
};

// Name -> contents. OpenFile fails with ENOENT for any other name.
extern std::map<std::string, TFakeFile> FakeFiles;

// Names that IsDirectory reports as directories.
extern std::set<std::string> FakeDirectories;

// Forgets every file and directory.
void ResetFakeFiles();
