#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/process.h"

namespace {

// A shell's statuses for a command it could not run: found but not
// runnable, and not found.
constexpr int kShellCannotRun = 126;
constexpr int kShellNotFound = 127;

// The child, before it becomes the shell: standard input from the terminal
// when the program's own is not one (it may be the pipe of "-"), signals
// as a program started from the shell has them. Only async-signal-safe
// calls: the parent may have threads.
void PrepareChild() {
  if (isatty(STDIN_FILENO) != 1) {
    const int tty = open("/dev/tty", O_RDONLY);
    if (tty >= 0 && tty != STDIN_FILENO) {
      dup2(tty, STDIN_FILENO);
      close(tty);
    }
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

std::string EditorCommand() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "vi";
}

TProgramRun RunCommand(const std::string& command, const std::vector<std::string>& args) {
  // Everything the child needs is made before the fork.
  const std::string script = command + " \"$@\"";
  std::vector<const char*> argv{"sh", "-c", script.c_str(), command.c_str()};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);

  // While the editor runs, Ctrl+C and Ctrl+\ are its keys: the program
  // waits on, as a shell waits on the command it started.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction oldInt {};
  struct sigaction oldQuit {};
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  TProgramRun run;
  const pid_t child = fork();
  if (child == 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    PrepareChild();
    execv("/bin/sh", const_cast<char* const*>(argv.data()));
    _exit(kShellNotFound);
  }
  if (child < 0) {
    run.End = TProgramEnd::peNotStarted;
    run.Error = static_cast<uint32_t>(errno);
  } else {
    int status = 0;
    pid_t waited = -1;
    do {
      waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) {
      run.End = TProgramEnd::peFailed;
      run.Status = -1;
    } else if (WIFEXITED(status)) {
      run.Status = WEXITSTATUS(status);
      if (run.Status == kShellNotFound || run.Status == kShellCannotRun) {
        run.End = TProgramEnd::peNotStarted;
      } else if (run.Status != 0) {
        run.End = TProgramEnd::peFailed;
      }
    } else {
      run.End = TProgramEnd::peFailed;
      run.Status = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return run;
}
