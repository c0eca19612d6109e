/*
 * Turns folder rows into jobs, runs them on pool threads and carries what they found back into the
 * rows. The constructor fills Jobs before a thread exists, so the threads later read that list
 * without Lock. Each thread claims an index through Next, works on it unlocked and appends to
 * Results. Rows are written here only by Poll, on its caller's thread; Start is called from there,
 * and Finish just repeats Poll until nothing is pending.
 */
#include "driver/folder_compare.h"

#include <algorithm>
#include <chrono>

#include "compare/byte_align.h"
#include "driver/batch.h"
#include "driver/byte_files.h"
#include "driver/folder_walk.h"
#include "platform/error_text.h"
#include "platform/files.h"
#include "platform/folders.h"

TPairVerdict ComparePair(const std::string& name1, const std::string& name2,
                         const TCompareOptions& options, uint8_t bytes) {
  // Each file opened first, so that a file that cannot be read tells why.
  for (const std::string* name : {&name1, &name2}) {
    TFile file;
    uint32_t error = 0;
    const TOpenResult opened = OpenFile(*name, file, error);
    if (opened == TOpenResult::Device) return {TPairState::psNotRegular, ""};
    if (opened != TOpenResult::Opened) return {TPairState::psCannotRead, SystemErrorUtf8(error)};
    // The open was only a probe: both comparisons below take the names, not this handle.
    CloseFile(file);
  }
  if (bytes) {
    TByteFile file1, file2;
    uint32_t error = 0;
    for (const auto& [name, file] : {std::pair{&name1, &file1}, std::pair{&name2, &file2}}) {
      const TResult read = ReadByteFile(*name, *file, error);
      if (read == TResult::NoMem) return {TPairState::psNoMemory, "out of memory"};
      if (read != TResult::Ok) return {TPairState::psCannotRead, SystemErrorUtf8(error)};
    }
    return {
        SameBytes(file1.Bytes(), file2.Bytes()) ? TPairState::psIdentical : TPairState::psDiffers,
        ""};
  }
  const TSameLines read = StreamSameLines(name1, name2, options);
  if (read.Read == TResult::NoMem) return {TPairState::psNoMemory, "out of memory"};
  if (read.Read != TResult::Ok) return {TPairState::psCannotRead, SystemErrorUtf8(read.Error)};
  return {read.Same ? TPairState::psIdentical : TPairState::psDiffers, ""};
}

size_t PoolThreads(size_t pairs) {
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. With 8
  // cores, 3 pairs get 3 threads; with 32 cores, 100 pairs get 16.
  const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
  return std::max<size_t>(1, std::min({cores, size_t{16}, pairs}));
}

TFolderComparer::TFolderComparer(const std::string& folder1, const std::string& folder2,
                                 const std::vector<TFolderRow>& rows,
                                 const TCompareOptions& options, uint8_t bytes)
    : Folder1(folder1), Folder2(folder2), Rows(rows), Options(options), Bytes(bytes) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const TFolderRow& row = rows[i];
    const TJob job{i, static_cast<uint8_t>(row.Side1.Present && row.Side1.SizeUnknown),
                   static_cast<uint8_t>(row.Side2.Present && row.Side2.SizeUnknown),
                   static_cast<uint8_t>(row.State == TPairState::psPending)};
    if (job.Look1 || job.Look2 || job.Compare) Jobs.push_back(job);
  }
  // Where the listing told the sizes, the largest pairs first: the run ends
  // with small ones, which keep every thread busy to the end. Else (sizes
  // unknown, all 0) the rows' order, the first screen's rows first.
  std::stable_sort(Jobs.begin(), Jobs.end(), [&](const TJob& a, const TJob& b) {
    // Only side 1's size counts, and the stable sort keeps row order among equals: sizes 10, 500,
    // 10 run as rows 1, 0, 2.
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
    // Stop is set under Lock because Work tests it there before claiming a job. A job already
    // claimed still runs to its end, so the joins can take as long as the comparisons in progress.
    std::lock_guard<std::mutex> guard(Lock);
    Stop = 1;
  }
  for (std::thread& thread : Threads) thread.join();
}

TFolderComparer::TJobResult TFolderComparer::Run(const TJob& job) const {
  // Only the paths of the row are read here: the list changes its states.
  const TFolderRow& row = Rows[job.Row];
  const std::string name1 = PathUnder(Folder1, row.Path);
  const std::string name2 = PathUnder(Folder2, row.Path2.empty() ? row.Path : row.Path2);
  TJobResult result{job.Row, job.Compare, {}, {}, {}};
  const auto look = [](uint8_t wanted, const std::string& name, TPairSide& side) {
    // A side that was not wanted, or whose look failed, keeps SizeUnknown at 1, which tells Poll
    // to leave that side of the row alone.
    side.SizeUnknown = wanted && LookAtEntry(name, side.Size, side.ChangedAt) ? 0 : 1;
  };
  look(job.Look1, name1, result.Side1);
  look(job.Look2, name2, result.Side2);
  if (job.Compare) result.Verdict = ComparePair(name1, name2, Options, Bytes);
  return result;
}

void TFolderComparer::Work() {
  for (;;) {
    size_t job;
    {
      std::lock_guard<std::mutex> guard(Lock);
      // Test and claim share one hold of Lock, so no two threads get the same index.
      if (Stop || Next == Jobs.size()) return;
      job = Next++;
    }
    TJobResult result = Run(Jobs[job]);
    {
      std::lock_guard<std::mutex> guard(Lock);
      Results.push_back(std::move(result));
      // Done rises in the same hold of Lock as the push, so Poll never sees a job counted as done
      // without its result.
      ++Done;
    }
    Arrived.notify_all();
  }
}

TFolderNews TFolderComparer::Poll(std::vector<TFolderRow>& rows, int32_t waitMs) {
  Start();
  std::unique_lock<std::mutex> guard(Lock);
  // Once all jobs are done nothing more can arrive, so waiting would only use up waitMs.
  if (Results.empty() && Done < Jobs.size() && waitMs > 0) {
    Arrived.wait_for(guard, std::chrono::milliseconds(waitMs),
                     [&] { return !Results.empty() || Done == Jobs.size(); });
  }
  TFolderNews news;
  for (TJobResult& result : Results) {
    TFolderRow& row = rows[result.Row];
    for (auto [side, read] : {std::pair{&row.Side1, &result.Side1}, {&row.Side2, &result.Side2}}) {
      if (read->SizeUnknown) continue;
      side->Size = read->Size;
      side->ChangedAt = read->ChangedAt;
      side->SizeUnknown = 0;
    }
    // A job that only looked up sizes has a default verdict, psPending, which must not overwrite
    // the row's settled state.
    if (result.Compared) {
      row.State = result.Verdict.State;
      row.Reason = std::move(result.Verdict.Reason);
    }
    news.Changed = 1;
  }
  // Pending goes by Taken, not Done: with 5 jobs and 3 results taken it stays 1, even if the other
  // 2 finish meanwhile.
  Taken += Results.size();
  Results.clear();
  news.Pending = Taken < Jobs.size() ? 1 : 0;
  return news;
}

void TFolderComparer::Finish(std::vector<TFolderRow>& rows) {
  while (Poll(rows, 1000).Pending) {
  }
}
