// Signal handling of the terminal backend. The handlers only write prepared
// bytes, set terminal modes and set flags: all async-signal-safe.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "console/backend.h"
#include "console/posix_terminal.h"

namespace {

struct TSequence {
  char Bytes[512];
  size_t Length;
};

TSequence gLeave{};
TSequence gEnter{};

// Signals that end the run with the exit status 128 + the signal, the
// terminal put back first. SIGPIPE too: output into a pipe whose reader
// went away ends the run at once.
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Every other signal whose default action ends the process: the terminal
// is put back, then the signal ends the process by the action in place
// before ours (the default, with a core dump where that is the default).
// The ones raised by the instruction that ran are never blocked: a blocked
// one ends the process at once, without its handler.
enum class TSignalKind : uint8_t {
  skFault,  // raised by an instruction that runs again when the handler returns
  skTrap,   // raised by an instruction that has run (a trap, a refused system call)
  skSent,   // sent by another process, the system or the program itself
};
struct TDyingSignal {
  int Number;
  TSignalKind Kind;
};
constexpr TDyingSignal kDyingSignals[] = {
    {SIGBUS, TSignalKind::skFault},   {SIGSEGV, TSignalKind::skFault},
    {SIGFPE, TSignalKind::skFault},   {SIGILL, TSignalKind::skFault},
    {SIGTRAP, TSignalKind::skTrap},   {SIGSYS, TSignalKind::skTrap},
    {SIGABRT, TSignalKind::skTrap},   {SIGUSR1, TSignalKind::skSent},
    {SIGUSR2, TSignalKind::skSent},   {SIGALRM, TSignalKind::skSent},
    {SIGVTALRM, TSignalKind::skSent}, {SIGPROF, TSignalKind::skSent},
    {SIGXCPU, TSignalKind::skSent},   {SIGXFSZ, TSignalKind::skSent},
    {SIGIO, TSignalKind::skSent},
#ifdef SIGPWR
    {SIGPWR, TSignalKind::skSent},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, TSignalKind::skSent},
#endif
};

void SignalSafeWrite(const TSequence& sequence) {
  size_t done = 0;
  while (done < sequence.Length) {
    const ssize_t n = write(STDOUT_FILENO, sequence.Bytes + done, sequence.Length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// Puts the screen and the terminal's modes back as they were found.
void SignalSafeLeave() {
  SignalSafeWrite(gLeave);
  if (Term.RawActive && Term.HaveOriginal && Term.TtyFd >= 0) {
    tcsetattr(Term.TtyFd, TCSANOW, &Term.Original);
  }
}

void OnFatalSignal(int signal) {
  SignalSafeLeave();
  _exit(128 + signal);
}

// What each dying signal did before ours: done again for a fault once the
// terminal is back (the default action, or a handler that reports a crash).
struct sigaction gDyingBefore[NSIG];

void OnDyingSignal(int signal, siginfo_t* info, void*) {
  SignalSafeLeave();
  // A fault of the program runs into the action before ours as its
  // instruction runs again: a handler there (one that reports crashes)
  // sees where it happened. Anything else ends the run by the default.
  bool fault = false;
  for (const TDyingSignal& dying : kDyingSignals) {
    if (dying.Number == signal) fault = dying.Kind == TSignalKind::skFault;
  }
  if (fault && info != nullptr && info->si_code > 0) {
    sigaction(signal, &gDyingBefore[signal], nullptr);
    return;
  }
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(signal, &defaultAction, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  raise(signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  _exit(128 + signal);  // not reached: the default action ends the run
}

void OnStop(int) {
  const int savedErrno = errno;
  // While another program (the editor) has the terminal, its screen and
  // modes are its own: the program only stops, and takes nothing on resume.
  const bool handedOver = Term.Suspended != 0;
  if (!handedOver) SignalSafeLeave();
  // Stop for real with the default action, then carry on here after SIGCONT.
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &defaultAction, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  if (handedOver) {
    errno = savedErrno;
    return;
  }
  // Resumed: take the terminal again; the redraw happens outside the handler.
  if (Term.RawActive && Term.TtyFd >= 0) tcsetattr(Term.TtyFd, TCSANOW, &Term.Raw);
  SignalSafeWrite(gEnter);
  Term.RedrawPending = 1;
  if (Term.WakePipe[1] >= 0) {
    [[maybe_unused]] ssize_t n = write(Term.WakePipe[1], "c", 1);
  }
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  Term.ResizePending = 1;
  if (Term.WakePipe[1] >= 0) {
    [[maybe_unused]] ssize_t n = write(Term.WakePipe[1], "w", 1);
  }
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  Term.RedrawPending = 1;
  if (Term.WakePipe[1] >= 0) {
    [[maybe_unused]] ssize_t n = write(Term.WakePipe[1], "c", 1);
  }
  errno = savedErrno;
}

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kFatalSignals) sigaddset(&set, signal);
  for (const TDyingSignal& dying : kDyingSignals) {
    if (dying.Kind == TSignalKind::skSent) sigaddset(&set, dying.Number);
  }
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGWINCH);
  sigaddset(&set, SIGCONT);
  return set;
}

// Installs handler for signal unless the signal was ignored at start.
void Install(int signal, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = HandledSignals();
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

// Installs OnDyingSignal for the signal unless it was ignored at start,
// keeping what was there before.
void InstallDying(int signal) {
  struct sigaction old {};
  if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  gDyingBefore[signal] = old;
  struct sigaction action {};
  action.sa_sigaction = OnDyingSignal;
  action.sa_mask = HandledSignals();
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  sigaction(signal, &action, nullptr);
}

void Store(TSequence& sequence, std::string_view bytes) {
  BlockTerminalSignals();
  sequence.Length = std::min(bytes.size(), sizeof sequence.Bytes);
  std::memcpy(sequence.Bytes, bytes.data(), sequence.Length);
  UnblockTerminalSignals();
}

}  // namespace

void InstallSignalHandlers() {
  if (pipe2(Term.WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    Term.WakePipe[0] = Term.WakePipe[1] = -1;
  }
  for (const int signal : kFatalSignals) Install(signal, OnFatalSignal);
  for (const TDyingSignal& dying : kDyingSignals) InstallDying(dying.Number);
  Install(SIGTSTP, OnStop);
  Install(SIGWINCH, OnResize);
  Install(SIGCONT, OnContinue);
}

void SetLeaveSequence(std::string_view bytes) { Store(gLeave, bytes); }

void SetEnterSequence(std::string_view bytes) { Store(gEnter, bytes); }

// Blocking nests: the signal mask is put back when the outermost block ends.
namespace {
int gBlockDepth = 0;
sigset_t gMaskBeforeBlock;
}  // namespace

void BlockTerminalSignals() {
  if (gBlockDepth++ == 0) {
    const sigset_t set = HandledSignals();
    sigprocmask(SIG_BLOCK, &set, &gMaskBeforeBlock);
  }
}

void UnblockTerminalSignals() {
  if (gBlockDepth > 0 && --gBlockDepth == 0) sigprocmask(SIG_SETMASK, &gMaskBeforeBlock, nullptr);
}

void TerminalGone() {
  BlockTerminalSignals();
  SignalSafeLeave();
  _exit(128 + SIGHUP);
}

void SuspendTerminal() {
  BlockTerminalSignals();
  SignalSafeLeave();
  Term.Suspended = 1;
  UnblockTerminalSignals();
}

void ResumeSuspended() {
  BlockTerminalSignals();
  if (Term.Suspended) {
    if (Term.RawActive && Term.TtyFd >= 0) tcsetattr(Term.TtyFd, TCSANOW, &Term.Raw);
    SignalSafeWrite(gEnter);
    Term.Suspended = 0;
  }
  UnblockTerminalSignals();
}

void BackendLeaveAtOnce() {
  BlockTerminalSignals();
  SignalSafeLeave();
}

void OutputGone() {
  BlockTerminalSignals();
  SignalSafeLeave();
  _exit(128 + SIGPIPE);
}
