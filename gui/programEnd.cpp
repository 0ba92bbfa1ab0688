#include "gui/programEnd.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

void (*finishing)() = nullptr;
bool (*lastSaving)() = nullptr;
int signalPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<int> ending{0};     // the first of those signals, once one came
std::atomic<bool> saving{false}; // the last save has begun

// Ends the program by the signal that asked for its end, as its sender expects.
[[noreturn]] void endBySignal(int sig) {
  signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);
}

// Only what is safe in a signal handler: the signal's number goes down a pipe
// that the event loop watches, and the first one sets the alarm after which
// the program ends without the loop.
void noteSignal(int sig) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  if (write(signalPipe[1], &byte, 1) < 0) {
    // The pipe is full: an earlier signal is already on its way.
  }
  int none = 0;
  if (ending.compare_exchange_strong(none, sig)) alarm(kEndGrace);
  errno = saved;
}

// The event loop did not end the program in time. The alarm comes again
// during a save that hangs (the handler runs nested): then the end comes
// without it.
void graceOver(int) {
  if (ending.load() == 0) return; // not an alarm of ours
  if (!saving.exchange(true)) {
    alarm(kLastSaveLimit);
    if (lastSaving && !lastSaving()) {
      // The program was just then renewing the save's copy: again in a moment.
      saving = false;
      alarm(1);
      return;
    }
  }
  endBySignal(ending.load());
}

void finishOnce() {
  void (*finish)() = finishing;
  finishing = nullptr; // a second signal during the last save does not save again
  if (finish) finish();
}

void signalArrived(int fd, void*) {
  unsigned char byte = 0;
  if (read(fd, &byte, 1) != 1) return;
  finishOnce();
  // Ended by the signal itself, as its sender expects.
  signal(byte, SIG_DFL);
  raise(byte);
  std::_Exit(128 + byte);
}

int serverLost(Display*) {
  std::fputs("zuno: the connection to the X server was lost\n", stderr);
  finishOnce();
  // No exit(): destructors would speak to the server that is gone.
  std::_Exit(1);
}

} // namespace

void AppOnEnd(void (*finish)(), bool (*lastSave)()) {
  finishing = finish;
  lastSaving = lastSave;
  signal(SIGPIPE, SIG_IGN);
  XSetIOErrorHandler(serverLost);
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  Fl::add_fd(signalPipe[0], FL_READ, signalArrived);
  struct sigaction action = {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : kSignals) {
    // One ignored from the start stays ignored: nohup's SIGHUP, a background job's SIGINT.
    struct sigaction before = {};
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
  struct sigaction alarmed = {};
  alarmed.sa_handler = graceOver;
  sigemptyset(&alarmed.sa_mask);
  alarmed.sa_flags = SA_RESTART | SA_NODEFER; // nested: the save's own time limit
  sigaction(SIGALRM, &alarmed, nullptr);
}
