// Read-only maps of files, guarded by a read lease (Linux): the kernel lets
// no one open the file for writing or cut it short while the lease is held
// without first telling the holder, and waits until the holder lets go. When
// told, a thread of ours copies the mapped bytes into anonymous memory at the
// same address and only then lets go of the lease, so the map's bytes never
// change and never vanish under the program (a file cut short under a plain
// map would kill it with SIGBUS at the next read past the new end). Where no
// lease can be had (a file of another owner, a file open for writing, a file
// system without leases, a system without them) MapFile says no and the
// caller reads the file instead.
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/files.h"

#if defined(F_SETLEASE) && defined(F_SETSIG) && defined(MREMAP_FIXED)

namespace {

// Maps alive at one time: the two files, and a few more for tests.
constexpr int kSlots = 16;

struct TGuardSlot {
  std::atomic<int> Fd{-1};          // the descriptor holding the lease; -1: free
  std::atomic<bool> Broken{false};  // the kernel asked for the lease back
  void* Bytes = nullptr;            // the map, once made
  size_t Length = 0;                // its length (whole pages)
};

TGuardSlot slots[kSlots];
std::mutex slotLock;  // taken to fill, copy aside or empty a slot
sem_t wake;           // posted by the signal handler for the guard thread
std::once_flag started;
bool guardRunning = false;

// The signal the kernel sends when a lease is to be given back.
int LeaseSignal() { return SIGRTMIN + 4; }

// Runs on whichever thread takes the signal: only notes which lease broke.
void OnLeaseBreak(int, siginfo_t* info, void*) {
  const int saved = errno;
  for (TGuardSlot& slot : slots) {
    if (slot.Fd.load() == info->si_fd) slot.Broken.store(true);
  }
  sem_post(&wake);
  errno = saved;
}

// Puts a copy of the slot's bytes in place of the map, then lets the lease
// go. With no memory for the copy the lease is kept: the other program waits
// for the system's lease-break time, and the map stays as it is till then.
void CopyAside(TGuardSlot& slot) {
  const int fd = slot.Fd.load();
  if (fd < 0) return;
  if (slot.Bytes != nullptr) {
    void* copy =
        ::mmap(nullptr, slot.Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) return;
    std::memcpy(copy, slot.Bytes, slot.Length);
    ::mprotect(copy, slot.Length, PROT_READ);
    if (::mremap(copy, slot.Length, slot.Length, MREMAP_MAYMOVE | MREMAP_FIXED, slot.Bytes) ==
        MAP_FAILED) {
      ::munmap(copy, slot.Length);
      return;
    }
  }
  ::fcntl(fd, F_SETLEASE, F_UNLCK);
}

void GuardThread() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, LeaseSignal());
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  for (;;) {
    while (sem_wait(&wake) != 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> hold(slotLock);
    for (TGuardSlot& slot : slots) {
      if (slot.Broken.load() && slot.Fd.load() >= 0) CopyAside(slot);
    }
  }
}

void StartGuard() {
  if (sem_init(&wake, 0, 0) != 0) return;
  struct sigaction action {};
  action.sa_sigaction = OnLeaseBreak;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(LeaseSignal(), &action, nullptr) != 0) return;
  // No thread to be had (or no memory for one): files are read instead.
  try {
    std::thread(GuardThread).detach();
  } catch (const std::exception&) {
    return;
  }
  guardRunning = true;
}

// The guard thread alone should take the signal, so that no other thread's
// waiting is cut short by it: a thread that maps blocks it for itself (and
// for the threads it starts later).
void BlockLeaseSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, LeaseSignal());
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int TakeSlot(int fd) {
  std::lock_guard<std::mutex> hold(slotLock);
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].Fd.load() == -1) {
      slots[i].Broken.store(false);
      slots[i].Bytes = nullptr;
      slots[i].Length = 0;
      slots[i].Fd.store(fd);
      return i;
    }
  }
  return -1;
}

void FreeSlot(int i) {
  std::lock_guard<std::mutex> hold(slotLock);
  TGuardSlot& slot = slots[i];
  if (slot.Bytes != nullptr) ::munmap(slot.Bytes, slot.Length);
  const int fd = slot.Fd.exchange(-1);
  slot.Bytes = nullptr;
  slot.Length = 0;
  if (fd >= 0) ::close(fd);  // lets the lease go
}

size_t WholePages(size_t bytes) {
  const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

bool MapFile(TFile& file, TFileMap& map) {
  map = TFileMap{};
  if (file.Handle < 0) return false;
  std::call_once(started, StartGuard);
  if (!guardRunning) return false;
  BlockLeaseSignal();
  // A descriptor of our own holds the lease, so the caller may close its one.
  const int fd = ::fcntl(static_cast<int>(file.Handle), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  const int slot = TakeSlot(fd);
  if (slot < 0) {
    ::close(fd);
    return false;
  }
  struct stat info;
  if (::fcntl(fd, F_SETSIG, LeaseSignal()) != 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0 ||
      ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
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
    std::lock_guard<std::mutex> hold(slotLock);
    slots[slot].Bytes = bytes;
    slots[slot].Length = length;
    // A lease broken before the map was made: the file may already be
    // changing, so it is read instead.
    if (slots[slot].Broken.load()) {
      ::munmap(bytes, length);
      slots[slot].Bytes = nullptr;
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

void UnmapFile(TFileMap& map) {
  if (map.Slot >= 0) FreeSlot(map.Slot);
  map = TFileMap{};
}

#else

bool MapFile(TFile&, TFileMap& map) {
  map = TFileMap{};
  return false;
}

void UnmapFile(TFileMap& map) { map = TFileMap{}; }

#endif
