// Read-only maps of files, guarded by a read lease (Linux): the kernel lets
// no one open the file for writing or cut it short while the lease is held
// without first telling the holder, and waits until the holder lets go. The
// lease is held only while a load reads the map: when the load ends, the
// mapped bytes are copied into anonymous memory at the same addresses, a
// piece at a time, and the lease is given back (LetFileGo). When the kernel
// says a writer wants the file earlier, or the program is to stop (SIGTSTP),
// the guard thread copies what is left and lets go first, so the map's bytes
// never change and never vanish under the program, and a stopped program
// holds nobody up. A page lost anyway (SIGSTOP while a load held the lease,
// longer than the kernel waits, and the file cut short) reads as zeros
// instead of killing the program with SIGBUS, and MapLostPages tells. Where
// no lease can be had (a file of another owner, a file open for writing, a
// file system without leases, a system without them) MapFile says no and
// the caller reads the file instead.
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/files.h"

#if defined(F_SETLEASE) && defined(F_SETSIG) && defined(F_SETOWN_EX) && defined(MREMAP_FIXED)

namespace {

// Maps alive at one time: the two files, and a few more for tests.
constexpr int kSlots = 16;
// What is copied aside at a time: memory grows by no more than this while
// a map is copied, and a writer waits no longer than one piece's copy for
// the guard to take over.
constexpr size_t kCopyPiece = 256 * 1024;

struct TGuardSlot {
  std::mutex Lock;                  // taken to lease, copy aside, let go or empty the slot
  std::atomic<int> Fd{-1};          // the descriptor holding the lease; -1: free
  std::atomic<bool> Broken{false};  // the kernel asked for the lease back
  // The map, once made, and its length (whole pages); read by the SIGBUS
  // handler.
  std::atomic<uintptr_t> Bytes{0};
  std::atomic<size_t> Length{0};
  size_t Size = 0;           // the file's size when it was mapped
  size_t CopiedTo = 0;       // the map's first bytes already in our own memory
  bool Leased = false;       // the lease is held
  bool CopyStarted = false;  // LetFileGo started the copy of this map
  unsigned Generation = 0;   // counts the maps the slot held
};

TGuardSlot slots[kSlots];
std::mutex takeLock;  // taken to find a free slot
sem_t wake;           // posted by the signal handlers for the guard thread
sem_t ready;          // posted by the guard thread once it runs
std::once_flag started;
bool guardRunning = false;
pid_t guardThread = 0;  // the thread the kernel tells of lease breaks
uintptr_t pageSize = 4096;
std::atomic<int> leasesHeld{0};
std::atomic<bool> stopWanted{false};
std::atomic<unsigned> stopsServed{0};  // guard passes made for a stop
std::atomic<bool> pagesLost{false};
// The handlers in place before ours, called for what is not ours.
struct sigaction busBefore {};
struct sigaction stopBefore {};

// The signal the kernel sends when a lease is to be given back.
int LeaseSignal() { return SIGRTMIN + 4; }

// Blocks SIGTSTP on this thread while it lives: a thread holding a slot's
// lock never runs the stop handler, which waits for the guard thread, which
// may need that lock.
class THoldStop {
 public:
  THoldStop() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &set, &Before);
  }
  ~THoldStop() { pthread_sigmask(SIG_SETMASK, &Before, nullptr); }
  THoldStop(const THoldStop&) = delete;
  THoldStop& operator=(const THoldStop&) = delete;

 private:
  sigset_t Before;
};

// Runs on the guard thread: only notes which lease broke.
void OnLeaseBreak(int, siginfo_t* info, void*) {
  const int saved = errno;
  for (TGuardSlot& slot : slots) {
    if (slot.Fd.load() == info->si_fd) slot.Broken.store(true);
  }
  sem_post(&wake);
  errno = saved;
}

// Calls the handler that was in place before ours; with none, ends the
// process with the signal's default action.
void CallBefore(const struct sigaction& before, int signal, siginfo_t* info, void* context) {
  if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
    before.sa_sigaction(signal, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signal);
  } else {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    raise(signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

// SIGBUS: a page of a map that the file no longer has reads as zeros, and
// the loss is noted; any other SIGBUS goes to the handler before ours.
void OnBusError(int signal, siginfo_t* info, void* context) {
  if (info->si_code > 0) {
    const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (const TGuardSlot& slot : slots) {
      const uintptr_t bytes = slot.Bytes.load();
      if (bytes == 0 || at < bytes || at - bytes >= slot.Length.load()) continue;
      void* page = reinterpret_cast<void*>(at & ~(pageSize - 1));
      if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
          MAP_FAILED) {
        pagesLost.store(true);
        return;
      }
    }
  }
  CallBefore(busBefore, signal, info, context);
}

// SIGTSTP: every lease is given back (the maps copied aside) before the
// program stops, so that no writer waits on a stopped program. Never runs
// on a thread that holds a slot's lock (THoldStop).
void OnStopWanted(int signal, siginfo_t* info, void* context) {
  const int saved = errno;
  if (leasesHeld.load() > 0) {
    const unsigned served = stopsServed.load();
    stopWanted.store(true);
    sem_post(&wake);
    // Bounded: a guard that cannot get on leaves the program to stop anyway.
    const timespec pause{0, 1000 * 1000};
    for (int i = 0; i < 10000 && stopsServed.load() == served; ++i) nanosleep(&pause, nullptr);
    stopWanted.store(false);
  }
  errno = saved;
  if ((stopBefore.sa_flags & SA_SIGINFO) == 0 &&
      (stopBefore.sa_handler == SIG_DFL || stopBefore.sa_handler == SIG_IGN)) {
    if (stopBefore.sa_handler == SIG_IGN) return;
    // Stop for real with the default action, then carry on after SIGCONT.
    struct sigaction ours {};
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGTSTP, &fallback, &ours);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    return;
  }
  CallBefore(stopBefore, signal, info, context);
}

// Copies the next piece of the slot's map aside (its lock held): the mapped
// piece is given back first and the copy read from the file, so that memory
// holds the piece once, then the copy is moved over the map. What the file
// no longer has is taken from the map, where a lost page reads as zeros.
bool CopyPiece(TGuardSlot& slot) {
  const size_t from = slot.CopiedTo;
  const size_t length = std::min(kCopyPiece, slot.Length.load() - from);
  auto* at = reinterpret_cast<uint8_t*>(slot.Bytes.load()) + from;
  void* copy = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (copy == MAP_FAILED) return false;
  auto* into = static_cast<uint8_t*>(copy);
  ::madvise(at, length, MADV_DONTNEED);
  // Brought in at once: cheaper than a fault a page at a time as the copy
  // goes.
#ifdef MADV_POPULATE_WRITE
  ::madvise(copy, length, MADV_POPULATE_WRITE);
#endif
  // The bytes past the file's end in its last page stay zeros.
  const size_t want = std::min(length, slot.Size - from);
  size_t done = 0;
  while (done < want) {
    const ssize_t n =
        ::pread(slot.Fd.load(), into + done, want - done, static_cast<off_t>(from + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // What could not be read (a file cut short): from the map.
  if (done < want) std::memcpy(into + done, at + done, want - done);
  ::mprotect(copy, length, PROT_READ);
  if (::mremap(copy, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, at) == MAP_FAILED) {
    ::munmap(copy, length);
    return false;
  }
  slot.CopiedTo = from + length;
  return true;
}

// Gives the slot's lease back (its lock held).
void LetLeaseGo(TGuardSlot& slot) {
  if (!slot.Leased) return;
  ::fcntl(slot.Fd.load(), F_SETLEASE, F_UNLCK);
  slot.Leased = false;
  leasesHeld.fetch_sub(1);
}

// Copies what is left of the slot's map aside, then lets the lease go (its
// lock held). With no memory for a copy the lease is kept: the other
// program waits for the system's lease-break time, and the map stays as it
// is till then.
void CopyRestAside(TGuardSlot& slot) {
  if (!slot.Leased) return;
  if (slot.Bytes.load() != 0) {
    while (slot.CopiedTo < slot.Length.load()) {
      if (!CopyPiece(slot)) return;
    }
  }
  LetLeaseGo(slot);
}

void GuardThread() {
  // Only the lease signal (and faults) here: the program's other signals
  // go to its other threads.
  sigset_t set;
  sigfillset(&set);
  for (const int fault : {SIGBUS, SIGSEGV, SIGFPE, SIGILL}) sigdelset(&set, fault);
  sigdelset(&set, LeaseSignal());
  pthread_sigmask(SIG_SETMASK, &set, nullptr);
  guardThread = ::gettid();
  sem_post(&ready);
  for (;;) {
    while (sem_wait(&wake) != 0 && errno == EINTR) {
    }
    const bool stop = stopWanted.load();
    for (TGuardSlot& slot : slots) {
      if (!stop && !slot.Broken.load()) continue;
      std::lock_guard<std::mutex> hold(slot.Lock);
      if (slot.Fd.load() >= 0) CopyRestAside(slot);
    }
    if (stop) stopsServed.fetch_add(1);
  }
}

bool Install(int signal, void (*handler)(int, siginfo_t*, void*), struct sigaction* before) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  return sigaction(signal, &action, before) == 0;
}

void StartGuard() {
  if (sem_init(&wake, 0, 0) != 0 || sem_init(&ready, 0, 0) != 0) return;
  pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  if (!Install(LeaseSignal(), OnLeaseBreak, nullptr)) return;
  // No thread to be had (or no memory for one): files are read instead.
  try {
    std::thread(GuardThread).detach();
  } catch (const std::exception&) {
    return;
  }
  while (sem_wait(&ready) != 0 && errno == EINTR) {
  }
  // The terminal's handlers, in place by now, take every other SIGBUS and
  // stop the program after ours.
  Install(SIGBUS, OnBusError, &busBefore);
  struct sigaction stop {};
  if (sigaction(SIGTSTP, nullptr, &stop) == 0 && stop.sa_handler != SIG_IGN) {
    Install(SIGTSTP, OnStopWanted, &stopBefore);
  }
  guardRunning = true;
}

// The guard thread alone should take the lease signal, so that no other
// thread's waiting is cut short by it: a thread that maps blocks it for
// itself (and for the threads it starts later).
void BlockLeaseSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, LeaseSignal());
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int TakeSlot(int fd) {
  std::lock_guard<std::mutex> hold(takeLock);
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].Fd.load() == -1) {
      std::lock_guard<std::mutex> holdSlot(slots[i].Lock);
      slots[i].Broken.store(false);
      slots[i].Bytes.store(0);
      slots[i].Length.store(0);
      slots[i].Size = 0;
      slots[i].CopiedTo = 0;
      slots[i].Leased = false;
      slots[i].CopyStarted = false;
      ++slots[i].Generation;
      slots[i].Fd.store(fd);
      return i;
    }
  }
  return -1;
}

void FreeSlot(int i) {
  std::lock_guard<std::mutex> hold(slots[i].Lock);
  TGuardSlot& slot = slots[i];
  const uintptr_t bytes = slot.Bytes.exchange(0);
  if (bytes != 0) ::munmap(reinterpret_cast<void*>(bytes), slot.Length.load());
  slot.Length.store(0);
  LetLeaseGo(slot);
  const int fd = slot.Fd.exchange(-1);
  if (fd >= 0) ::close(fd);
}

// Takes the lease on the slot's descriptor, told to the guard thread.
bool TakeLease(TGuardSlot& slot) {
  std::lock_guard<std::mutex> hold(slot.Lock);
  const int fd = slot.Fd.load();
  if (::fcntl(fd, F_SETSIG, LeaseSignal()) != 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
    return false;
  }
  slot.Leased = true;
  leasesHeld.fetch_add(1);
  // Taking the lease made this thread the one the kernel tells, and this
  // thread blocks the signal (and may end before the map does): the guard
  // thread is told instead.
  f_owner_ex owner{F_OWNER_TID, guardThread};
  if (::fcntl(fd, F_SETOWN_EX, &owner) != 0) return false;
  // A break that came before that was told to this thread: the file may
  // already be changing.
  return ::fcntl(fd, F_GETLEASE) == F_RDLCK;
}

size_t WholePages(size_t bytes) { return (bytes + pageSize - 1) / pageSize * pageSize; }

}  // namespace

bool MapFile(TFile& file, TFileMap& map) {
  map = TFileMap{};
  if (file.Handle < 0) return false;
  std::call_once(started, StartGuard);
  if (!guardRunning) return false;
  BlockLeaseSignal();
  const THoldStop holdStop;
  // A descriptor of our own holds the lease, so the caller may close its one.
  const int fd = ::fcntl(static_cast<int>(file.Handle), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  const int slot = TakeSlot(fd);
  if (slot < 0) {
    ::close(fd);
    return false;
  }
  struct stat info;
  if (!TakeLease(slots[slot]) || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size <= 0) {
    FreeSlot(slot);
    return false;
  }
  // The size is read under the lease: it cannot change before we are told.
  const auto size = static_cast<size_t>(info.st_size);
  const size_t length = WholePages(size);
  void* bytes = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
  if (bytes == MAP_FAILED) {
    FreeSlot(slot);
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(slots[slot].Lock);
    slots[slot].Size = size;
    slots[slot].Length.store(length);
    slots[slot].Bytes.store(reinterpret_cast<uintptr_t>(bytes));
    // A lease broken (or given up for a stop) before the map was made: the
    // file may already be changing, so it is read instead.
    if (slots[slot].Broken.load() || !slots[slot].Leased) {
      slots[slot].Bytes.store(0);
      ::munmap(bytes, length);
      bytes = nullptr;
    }
  }
  if (bytes == nullptr) {
    FreeSlot(slot);
    return false;
  }
  map.Bytes = static_cast<const uint8_t*>(bytes);
  map.Size = size;
  map.Slot = slot;
  return true;
}

namespace {

// Copies the map of the slot's given generation aside a piece at a time,
// then lets its lease go; stops where the guard took over or the map went.
// The copies started by LetFileGo that have not ended yet.
std::mutex copiesLock;
std::condition_variable copiesEnded;
int copiesRunning = 0;

void CopyEnded() {
  std::lock_guard<std::mutex> hold(copiesLock);
  --copiesRunning;
  copiesEnded.notify_all();
}

void CopyInPieces(int i, unsigned generation) {
  // Only faults here: the program's signals go to its other threads, and
  // the stop handler never runs with a slot's lock held.
  sigset_t set;
  sigfillset(&set);
  for (const int fault : {SIGBUS, SIGSEGV, SIGFPE, SIGILL}) sigdelset(&set, fault);
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, &set, &before);
  TGuardSlot& slot = slots[i];
  for (;;) {
    std::lock_guard<std::mutex> hold(slot.Lock);
    if (slot.Generation != generation || !slot.Leased) break;
    if (slot.CopiedTo >= slot.Length.load()) {
      LetLeaseGo(slot);
      break;
    }
    if (!CopyPiece(slot)) break;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Starts the copy of slot i's map, once: it goes on beside what the caller
// does next (the first screen), on a thread of its own where one can be had.
void StartCopy(int i) {
  unsigned generation;
  {
    std::lock_guard<std::mutex> hold(slots[i].Lock);
    if (slots[i].Fd.load() < 0 || !slots[i].Leased || slots[i].CopyStarted) return;
    slots[i].CopyStarted = true;
    generation = slots[i].Generation;
  }
  try {
    {
      std::lock_guard<std::mutex> hold(copiesLock);
      ++copiesRunning;
    }
    std::thread([i, generation] {
      CopyInPieces(i, generation);
      CopyEnded();
    }).detach();
    return;
  } catch (const std::exception&) {
    CopyEnded();
  }
  CopyInPieces(i, generation);
}

}  // namespace

void LetFileGo(const TFileMap& map) {
  if (map.Slot >= 0) StartCopy(map.Slot);
}

void LetMapsGo() {
  for (int i = 0; i < kSlots; ++i) StartCopy(i);
}

void WaitFilesLetGo() {
  std::unique_lock<std::mutex> hold(copiesLock);
  copiesEnded.wait(hold, [] { return copiesRunning == 0; });
}

bool MapLostPages() { return pagesLost.load(); }

void UnmapFile(TFileMap& map) {
  if (map.Slot >= 0) FreeSlot(map.Slot);
  map = TFileMap{};
}

#else

bool MapFile(TFile&, TFileMap& map) {
  map = TFileMap{};
  return false;
}

void LetFileGo(const TFileMap&) {}

void LetMapsGo() {}

void WaitFilesLetGo() {}

bool MapLostPages() { return false; }

void UnmapFile(TFileMap& map) { map = TFileMap{}; }

#endif
