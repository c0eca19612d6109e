#include "driver/loadpair.h"

#include <new>
#include <system_error>
#include <thread>

#include "driver/batch.h"
#include "driver/progress.h"
#include "linestore/heap.h"
#include "linestore/lines.h"
#include "linestore/loader.h"
#include "platform/files.h"

namespace {

// File 1's progress line, which starts file 2's load on a thread of its own
// once file 1 is open; file 2's progress is kept until file 1's is written.
class TFirstOpened : public TLoadProgress {
 public:
  TFirstOpened(TLoadProgress& shown, TRecordList& list2, const std::string& name2, TUtf8Scan& utf8)
      : Shown(shown), List2(list2), Name2(name2), Utf8(utf8) {}
  ~TFirstOpened() override { Join(); }

  void Started(const std::string& name) override {
    Shown.Started(name);
    try {
      Second = std::thread([this] {
        // Keeping the progress line may run out of memory: that ends the
        // load as running out anywhere else does, not the program.
        try {
          Result2 = LoadFile(List2, Name2, &Kept2, &Utf8, &Error2);
        } catch (const std::bad_alloc&) {
          Result2 = TResult::NoMem;
        }
      });
      Running = true;
    } catch (const std::system_error&) {
      Running = false;  // no thread to be had: file 2 loads after file 1
    }
  }
  void LinesRead(int32_t lines) override { Shown.LinesRead(lines); }
  void Ended(TResult result, uint32_t error) override { Shown.Ended(result, error); }

  // Waits for file 2's load; gives whether there was one.
  bool Join() {
    const bool ran = Running;
    if (Running) Second.join();
    Running = false;
    return ran;
  }

  TResult Result2 = TResult::Ok;
  uint32_t Error2 = 0;
  TProgressKept Kept2;

 private:
  TLoadProgress& Shown;
  TRecordList& List2;
  const std::string& Name2;
  TUtf8Scan& Utf8;
  std::thread Second;
  bool Running = false;
};

// One file's load started, its progress line written whole.
TResult StartStream(TLineStream& stream, const std::string& name, const TStreamWays& pieces,
                    uint32_t& error) {
  TProgress progress;
  ProgressStart(progress, name);
  const TResult result = stream.Start(name, pieces, error);
  ProgressEnd(result, error);
  return result;
}

}  // namespace

bool RegularPair(const std::string& name1, const std::string& name2) {
  // Only regular files named as such: a pipe, a FIFO or a device may wait,
  // and standard input is read once, in the order the user sees.
  return name1 != kStandardInputName && name2 != kStandardInputName && IsRegularFile(name1) &&
         IsRegularFile(name2);
}

TPairLoaded StartPairStreams(TLineStream& stream1, TLineStream& stream2, const std::string& name1,
                             const std::string& name2, const TCompareOptions& options,
                             const TLoadWays& ways, const TStreamWays& pieces) {
  TPairLoaded loaded{TResult::Ok, TResult::Ok, false};
  if (ways.StreamFirst && StreamIdentical(name1, name2, options)) {
    loaded.Identical = true;
    return loaded;
  }
  loaded.File1 = StartStream(stream1, name1, pieces, loaded.Error1);
  if (loaded.File1 != TResult::Ok) return loaded;
  loaded.File2 = StartStream(stream2, name2, pieces, loaded.Error2);
  if (loaded.File2 != TResult::Ok) stream1.Stop();
  return loaded;
}

TPairLoaded LoadPair(TRecordList& list1, TRecordList& list2, const std::string& name1,
                     const std::string& name2, const TCompareOptions& options,
                     const TLoadWays& ways) {
  const bool regular = RegularPair(name1, name2);
  TPairLoaded loaded{TResult::Ok, TResult::Ok, false};
  if (ways.StreamFirst && regular && StreamIdentical(name1, name2, options)) {
    loaded.Identical = true;
    return loaded;
  }
  TProgressLine progress1;

  if (ways.Together && regular && HeapBudgetLeft() < 0) {
    TFirstOpened first(progress1, list2, name2, loaded.Utf8File2);
    loaded.File1 = LoadFile(list1, name1, &first, &loaded.Utf8File1, &loaded.Error1);
    const bool loaded2 = first.Join();
    if (loaded.File1 != TResult::Ok) return loaded;
    if (loaded2) {
      first.Kept2.Show();
      loaded.File2 = first.Result2;
      loaded.Error2 = first.Error2;
      return loaded;
    }
  } else {
    loaded.File1 = LoadFile(list1, name1, &progress1, &loaded.Utf8File1, &loaded.Error1);
    if (loaded.File1 != TResult::Ok) return loaded;
  }
  TProgressLine progress2;
  loaded.File2 = LoadFile(list2, name2, &progress2, &loaded.Utf8File2, &loaded.Error2);
  return loaded;
}
