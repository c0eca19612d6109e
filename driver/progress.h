// The progress line of one file's load, into standard output: the name in
// double quotes and "  loading  ", a spinner step every 100 lines, and at
// the end "Ok" or " Error(n)" over the last blank or spinner character, or
// nothing more when memory ran out. Into a pipe or a file there is no spinner
// and no backspace: the line is the name, "  loading " and "Ok" or
// " Error(n)".
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "linestore/lines.h"
#include "linestore/loader.h"

struct TProgress {
  bool Spins = false;  // standard output is the console: the spinner turns
  int Spinner = 0;     // the next spinner character, 0..3
  // When the spinner was last made visible.
  std::chrono::steady_clock::time_point Shown = std::chrono::steady_clock::now();
};

// A spinner step each time the loader tells its count.
constexpr int32_t kSpinnerEvery = kLinesPerReport;

// Writes the start of the line and flushes it.
void ProgressStart(TProgress& progress, const std::string& name);

// The spinner step written when a count of lines is reached.
void ProgressStep(TProgress& progress);

// After each line read: a spinner step when `lines` is a multiple of 100.
inline void ProgressLines(TProgress& progress, int64_t lines) {
  if (progress.Spins && lines % kSpinnerEvery == 0) ProgressStep(progress);
}

// Every spinner step of `lines` lines at once, as one write: the same bytes
// that ProgressLines writes line by line.
void ProgressSteps(TProgress& progress, int64_t lines);

// The end of the line from how the load ended: " Error(n)" after a failed
// read (LdErr), nothing after running out of memory (the load did not
// succeed, and "Out of memory !" follows), else "Ok"; then a line end.
void ProgressEnd(TResult result, uint32_t error);

// The progress line of LoadFile: the steps above, driven by the loader.
class TProgressLine : public TLoadProgress {
 public:
  void Started(const std::string& name) override { ProgressStart(Shown, name); }
  void LinesRead(int32_t lines) override { ProgressLines(Shown, lines); }
  void Ended(TResult result, uint32_t error) override { ProgressEnd(result, error); }

 private:
  TProgress Shown;
};

// What a load on another thread tells, kept to be written later in one go
// (the same bytes as TProgressLine writes as it goes).
class TProgressKept : public TLoadProgress {
 public:
  void Started(const std::string& name) override {
    Name = name;
    Begun = true;
  }
  void LinesRead(int32_t lines) override { Lines = lines; }
  void Ended(TResult result, uint32_t error) override {
    Result = result;
    Error = error;
  }
  // Writes the whole line; nothing when the file was never opened.
  void Show() const;

 private:
  std::string Name;
  bool Begun = false;
  int64_t Lines = 0;
  TResult Result = TResult::Ok;
  uint32_t Error = 0;
};
