#include "driver/folder_compare.h"

#include <algorithm>
#include <chrono>

#include "driver/batch.h"
#include "driver/folder_walk.h"
#include "platform/error_text.h"
#include "platform/files.h"

TPairVerdict ComparePair(const std::string& name1, const std::string& name2,
                         const TCompareOptions& options) {
  // Each file opened first, so that a file that cannot be read tells why.
  for (const std::string* name : {&name1, &name2}) {
    TFile file;
    uint32_t error = 0;
    const TOpenResult opened = OpenFile(*name, file, error);
    if (opened == TOpenResult::Device) return {TPairState::psNotRegular, ""};
    if (opened != TOpenResult::Opened) return {TPairState::psCannotRead, SystemErrorUtf8(error)};
    CloseFile(file);
  }
  int64_t lines = 0;
  const bool same = StreamSameLines(name1, name2, options, lines);
  return {same ? TPairState::psIdentical : TPairState::psDiffers, ""};
}

size_t PoolThreads(size_t pairs) {
  const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
  return std::max<size_t>(1, std::min({cores, size_t{16}, pairs}));
}

TFolderComparer::TFolderComparer(const std::string& folder1, const std::string& folder2,
                                 const std::vector<TFolderRow>& rows,
                                 const TCompareOptions& options)
    : Options(options) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const TFolderRow& row = rows[i];
    if (row.State != TPairState::psPending) continue;
    Jobs.push_back({i, PathUnder(folder1, row.Path),
                    PathUnder(folder2, row.Path2.empty() ? row.Path : row.Path2)});
  }
  // The largest pairs first: the run ends with small ones, which keep every
  // thread busy to the end.
  std::stable_sort(Jobs.begin(), Jobs.end(), [&](const TJob& a, const TJob& b) {
    return rows[a.Row].Side1.Size > rows[b.Row].Side1.Size;
  });
}

void TFolderComparer::Start() {
  if (!Threads.empty() || Jobs.empty()) return;
  const size_t threads = PoolThreads(Jobs.size());
  for (size_t i = 0; i < threads; ++i) Threads.emplace_back([this] { Work(); });
}

TFolderComparer::~TFolderComparer() {
  {
    std::lock_guard<std::mutex> guard(Lock);
    Stop = 1;
  }
  for (std::thread& thread : Threads) thread.join();
}

void TFolderComparer::Work() {
  for (;;) {
    size_t job;
    {
      std::lock_guard<std::mutex> guard(Lock);
      if (Stop || Next == Jobs.size()) return;
      job = Next++;
    }
    TPairVerdict verdict = ComparePair(Jobs[job].Name1, Jobs[job].Name2, Options);
    {
      std::lock_guard<std::mutex> guard(Lock);
      Results.emplace_back(Jobs[job].Row, std::move(verdict));
      ++Done;
    }
    Arrived.notify_all();
  }
}

TFolderNews TFolderComparer::Poll(std::vector<TFolderRow>& rows, int32_t waitMs) {
  Start();
  std::unique_lock<std::mutex> guard(Lock);
  if (Results.empty() && Done < Jobs.size() && waitMs > 0) {
    Arrived.wait_for(guard, std::chrono::milliseconds(waitMs),
                     [&] { return !Results.empty() || Done == Jobs.size(); });
  }
  TFolderNews news;
  for (auto& [row, verdict] : Results) {
    rows[row].State = verdict.State;
    rows[row].Reason = std::move(verdict.Reason);
    news.Changed = 1;
  }
  Taken += Results.size();
  Results.clear();
  news.Pending = Taken < Jobs.size() ? 1 : 0;
  return news;
}

void TFolderComparer::Finish(std::vector<TFolderRow>& rows) {
  while (Poll(rows, 1000).Pending) {
  }
}
