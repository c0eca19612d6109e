/*
 * Answers the platform's file calls from two in-memory maps, one of files and one of directory
 * names. OpenFile adds an entry to a shared table and hands out its index as the handle; reading,
 * seeking, sizing and closing go through that index under one lock. The calls that take a name
 * look in the maps themselves. Open entries point into FakeFiles, so an entry must not be erased
 * while it is open.
 */
#include "fuzz/fake_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/files.h"
#include "platform/folders.h"

const char kPathSeparator = '/';
const bool kColonSeparates = false;
const bool kHiddenByDot = true;

std::map<std::string, TFakeFile> FakeFiles;
std::set<std::string> FakeDirectories;

namespace {

// Place and block turn belong to one opening, while the cut countdown, the bytes and Delivered sit
// in the TFakeFile and are shared by all its openings. File is null once closed.
struct TOpenFile {
  TFakeFile* File = nullptr;
  size_t Offset = 0;
  size_t NextBlock = 0;
};

// A handle is an index here. Closed slots are not reused, so an old handle cannot reach a file
// opened later until a reset empties the table.
std::vector<TOpenFile> openFiles;
// Two files may be read on two threads at once (the program loads two
// regular files together).
std::mutex openFilesHeld;

}  // namespace

// Takes no lock and ends every open handle, so no other thread may be using the files.
void ResetFakeFiles() {
  FakeFiles.clear();
  FakeDirectories.clear();
  openFiles.clear();
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

bool NameFitsPlatform(const std::string& name) { return name.size() < 4096; }

// Equal names alone are not enough: a name absent from FakeFiles, even a directory's, gives false.
bool SameFile(const std::string& name1, const std::string& name2) {
  return name1 == name2 && FakeFiles.count(name1) != 0;
}

TOpenResult OpenFile(const std::string& name, TFile& file, uint32_t& errorNumber) {
  std::lock_guard<std::mutex> hold(openFilesHeld);
  file.Handle = -1;
  auto found = FakeFiles.find(name);
  if (found == FakeFiles.end()) {
    errorNumber = FakeDirectories.count(name) != 0 ? EISDIR : ENOENT;
    return TOpenResult::Failed;
  }
  // A std::map keeps its elements in place, so this pointer survives later additions to FakeFiles.
  openFiles.push_back(TOpenFile{&found->second, 0, 0});
  file.Handle = static_cast<intptr_t>(openFiles.size() - 1);
  return TOpenResult::Opened;
}

int64_t ReadBlock(TFile& file, void* buffer, size_t size, uint32_t& errorNumber) {
  std::lock_guard<std::mutex> hold(openFilesHeld);
  if (file.Handle < 0 || static_cast<size_t>(file.Handle) >= openFiles.size()) {
    errorNumber = EBADF;
    return -1;
  }
  TOpenFile& open = openFiles[static_cast<size_t>(file.Handle)];
  if (open.File == nullptr) {
    errorNumber = EBADF;
    return -1;
  }
  TFakeFile& fake = *open.File;
  // Tested before the countdown below: with CutAfterReads 2, two reads see the whole file and the
  // third finds it cut. Failing reads count too.
  if (fake.CutAfterReads == 0 && fake.Bytes.size() > fake.CutTo) fake.Bytes.resize(fake.CutTo);
  if (fake.CutAfterReads != SIZE_MAX && fake.CutAfterReads > 0) --fake.CutAfterReads;
  // Comes before the end-of-file case, so FailAt equal to the size gives every byte and then EIO
  // instead of 0.
  if (open.Offset >= fake.FailAt) {
    errorNumber = EIO;
    return -1;
  }
  // The inner min keeps the subtraction from wrapping when a cut or a seek left the offset past
  // the end; the count is then 0.
  size_t count = std::min(size, fake.Bytes.size() - std::min(open.Offset, fake.Bytes.size()));
  // Blocks of 3 and 5 with 4 asked for give 3, 4, 3, 4 while bytes last. A turn is used even at
  // the end of the file.
  if (!fake.Blocks.empty()) {
    count = std::min(count, fake.Blocks[open.NextBlock]);
    open.NextBlock = (open.NextBlock + 1) % fake.Blocks.size();
  }
  // Offset is below FailAt here, so this cannot wrap: at offset 8 with FailAt 10 at most 2 bytes
  // come, and the next read fails.
  if (fake.FailAt != SIZE_MAX) count = std::min(count, fake.FailAt - open.Offset);
  if (count > 0) std::memcpy(buffer, fake.Bytes.data() + open.Offset, count);
  open.Offset += count;
  fake.Delivered += count;
  return static_cast<int64_t>(count);
}

bool SeekFile(TFile& file, int64_t offset, uint32_t& errorNumber) {
  std::lock_guard<std::mutex> hold(openFilesHeld);
  if (file.Handle < 0 || static_cast<size_t>(file.Handle) >= openFiles.size() ||
      openFiles[static_cast<size_t>(file.Handle)].File == nullptr) {
    errorNumber = EBADF;
    return false;
  }
  TOpenFile& open = openFiles[static_cast<size_t>(file.Handle)];
  if (!open.File->Regular || offset < 0) {
    errorNumber = offset < 0 ? EINVAL : ESPIPE;  // as a pipe refuses
    return false;
  }
  // An offset past the end is accepted; the next read then gives 0 bytes, or EIO from FailAt on.
  open.Offset = static_cast<size_t>(offset);
  return true;
}

void CloseFile(TFile& file) {
  std::lock_guard<std::mutex> hold(openFilesHeld);
  if (file.Handle >= 0 && static_cast<size_t>(file.Handle) < openFiles.size()) {
    // Only the pointer is cleared, as erasing the slot would shift the other handles.
    openFiles[static_cast<size_t>(file.Handle)].File = nullptr;
  }
  file.Handle = -1;
}

int64_t RegularFileSize(TFile& file) {
  std::lock_guard<std::mutex> hold(openFilesHeld);
  if (file.Handle < 0 || static_cast<size_t>(file.Handle) >= openFiles.size()) return -1;
  const TFakeFile* fake = openFiles[static_cast<size_t>(file.Handle)].File;
  if (fake == nullptr || !fake->Regular) return -1;
  return static_cast<int64_t>(fake->Bytes.size());
}

bool IsRegularFile(const std::string& name) {
  auto found = FakeFiles.find(name);
  return found != FakeFiles.end() && found->second.Regular;
}

bool IsRegularFile(const TFile& file) {
  std::lock_guard<std::mutex> hold(openFilesHeld);
  if (file.Handle < 0 || static_cast<size_t>(file.Handle) >= openFiles.size()) return false;
  const TFakeFile* fake = openFiles[static_cast<size_t>(file.Handle)].File;
  return fake != nullptr && fake->Regular;
}

bool IsDirectory(const std::string& name) { return FakeDirectories.count(name) != 0; }

void ListDirectory(const std::string&, std::string_view,
                   const std::function<void(const TDirEntry&)>&) {}

// A fake folder holds the fake files and folders whose names are its name,
// a '/' and one more part.
TListResult ListFolder(const std::string& folder, std::vector<TFolderEntry>& entries,
                       uint32_t& errorNumber) {
  entries.clear();
  if (FakeDirectories.count(folder) == 0) {
    errorNumber = ENOTDIR;
    return TListResult::lrFailed;
  }
  // The root already ends in a slash; adding another would match nothing.
  const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  auto inside = [&](const std::string& name) {
    return name.size() > prefix.size() && name.starts_with(prefix) &&
           name.find('/', prefix.size()) == std::string::npos;
  };
  for (const auto& [name, file] : FakeFiles) {
    if (!inside(name)) continue;
    TFolderEntry entry;
    entry.Name = name.substr(prefix.size());
    entry.Kind = file.Regular ? TEntryKind::ekFile : TEntryKind::ekOther;
    entry.Size = static_cast<int64_t>(file.Bytes.size());
    entries.push_back(entry);
  }
  for (const std::string& name : FakeDirectories) {
    if (!inside(name)) continue;
    TFolderEntry entry;
    entry.Name = name.substr(prefix.size());
    entry.Kind = TEntryKind::ekFolder;
    entries.push_back(entry);
  }
  return TListResult::lrListed;
}

// Returns 0 for an unknown name and leaves both outputs untouched. Every known entry has the same
// change time, 0.
uint8_t LookAtEntry(const std::string& name, int64_t& size, int64_t& changedAt) {
  const auto found = FakeFiles.find(name);
  if (found != FakeFiles.end()) {
    size = static_cast<int64_t>(found->second.Bytes.size());
  } else if (FakeDirectories.count(name) != 0) {
    size = 0;
  } else {
    return 0;
  }
  changedAt = 0;
  return 1;
}

const bool kNamesIgnoreCase = false;

std::string PairingKey(std::string_view name) { return std::string(name); }

std::string ProgramPath() { return "/fuzz/ltw"; }

// In-memory files are read, never mapped.
bool MapFile(TFile&, TFileMap& map) {
  map = TFileMap{};
  return false;
}

void UnmapFile(TFileMap& map) { map = TFileMap{}; }

void LetFileGo(const TFileMap&) {}

void LetMapsGo() {}

void WaitFilesLetGo() {}

bool MapLostPages() { return false; }
