// A fresh directory under the system's temporary directory, removed with
// everything in it when the test ends.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

struct TTempDir {
  std::filesystem::path Path;

  TTempDir() {
    std::mt19937_64 random(
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (;;) {
      Path = std::filesystem::temp_directory_path() /
             ("ltw-compare-" + std::to_string(random() % 1000000000));
      if (std::filesystem::create_directory(Path)) break;
    }
  }
  ~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }

  // Writes a file of these bytes and gives its full name.
  std::string Write(const std::string& name, std::string_view bytes) const {
    std::filesystem::path file = Path / name;
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }
};
