// A fresh directory under the system's temporary directory for a test's
// files, removed with everything in it when the test ends. One helper for
// every test folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

struct TTempDir {
  std::filesystem::path Path;

  TTempDir() {
    std::random_device device;
    std::mt19937_64 random(
        (static_cast<uint64_t>(device()) << 32) ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::filesystem::path root = std::filesystem::temp_directory_path();
    for (;;) {
      Path = root / ("ltw-test-" + std::to_string(random() % 1000000000));
      if (std::filesystem::create_directory(Path)) break;
    }
  }
  ~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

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
