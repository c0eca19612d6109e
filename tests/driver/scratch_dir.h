// A fresh directory for a test's files, removed with its contents when the
// test ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

struct TScratchDir {
  std::filesystem::path Path;

  TScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ltw-driver-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) Path = pattern;
  }
  ~TScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  // Writes a file of these bytes and gives its full name.
  std::string Write(const std::string& name, std::string_view bytes) const {
    std::filesystem::path file = Path / name;
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }

  // Makes a subdirectory and gives its full name.
  std::string MakeDir(const std::string& name) const {
    std::filesystem::create_directories(Path / name);
    return (Path / name).string();
  }
};
