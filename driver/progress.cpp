#include "driver/progress.h"

#include "console/console.h"
#include "driver/banner.h"

namespace {

constexpr char kSpinner[4] = {'|', '/', '-', '\\'};
// The spinner is made visible at most this often: fast enough to look
// smooth, and a million lines do not cost ten thousand writes to the screen.
constexpr std::chrono::milliseconds kSpinnerShown{40};

}  // namespace

void ProgressStart(TProgress& progress, const std::string& name) {
  WriteText("\"");
  WriteGlyphs(ShortenedName(name));  // a name is shown, never acted on
  progress.Spins = OutputIsConsole();
  // The second blank is where the spinner turns; a pipe gets neither.
  WriteText(progress.Spins ? "\"  loading  " : "\"  loading ");
  FlushOutput();
  progress.Shown = std::chrono::steady_clock::now();
}

void ProgressStep(TProgress& progress) {
  char step[2] = {'\b', kSpinner[progress.Spinner]};
  progress.Spinner = (progress.Spinner + 1) % 4;
  WriteText(std::string_view(step, 2));
  auto now = std::chrono::steady_clock::now();
  if (now - progress.Shown >= kSpinnerShown) {
    FlushOutput();
    progress.Shown = now;
  }
}

void ProgressSteps(TProgress& progress, int64_t lines) {
  if (!progress.Spins) return;
  std::string steps;
  const int64_t count = lines / kSpinnerEvery;
  steps.reserve(2 * static_cast<size_t>(count));
  for (int64_t step = 0; step < count; ++step) {
    steps.push_back('\b');
    steps.push_back(kSpinner[progress.Spinner]);
    progress.Spinner = (progress.Spinner + 1) % 4;
  }
  WriteText(steps);
}

void ProgressEnd(TResult result, uint32_t error) {
  // Over the spinner's cell on the console; a load that ran out of memory
  // leaves its line as it stands.
  if (result != TResult::NoMem && OutputIsConsole()) WriteText("\b");
  if (result == TResult::LdErr) {
    WriteText(" Error(" + std::to_string(error) + ")");
  } else if (result == TResult::Ok) {
    WriteText("Ok");
  }
  WriteLineEnd();
  // The whole line shows before the next file is opened, which may wait (a
  // FIFO without a writer yet, a slow mount).
  FlushOutput();
}

void TProgressKept::Show() const {
  if (!Begun) return;
  TProgress shown;
  ProgressStart(shown, Name);
  ProgressSteps(shown, Lines);
  ProgressEnd(Result, Error);
}
