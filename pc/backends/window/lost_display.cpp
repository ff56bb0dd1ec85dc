#include "pc/backends/window/lost_display.h"

#include "pc/backends/window/x_display_check.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

XDisplayCatch caught = {};
volatile sig_atomic_t connection = -1;  // the watched connection's socket; -1 none yet
int serverProcess = 0;                  // the process at its other end; 0 unknown
constexpr int Caught[3] = {SIGSEGV, SIGBUS, SIGPIPE};
struct sigaction before[3] = {};  // the handlers found, of each signal in Caught

void HandBack(int signal) {
  for (int i = 0; i < 3; ++i) {
    if (Caught[i] == signal) sigaction(signal, &before[i], nullptr);
  }
}

int OnIoError(Display*) {
  if (caught.onLoss != nullptr) caught.onLoss();
  return 0;
}

int OnError(Display*, XErrorEvent* error) {
  if (caught.onError != nullptr) caught.onError(error->error_code);
  return 0;
}

// The server has closed its end: the socket reads as ended, or as reset. Only calls that are
// safe in a signal handler.
bool ConnectionClosed() {
  if (connection < 0) return false;
  pollfd ready{connection, POLLIN | POLLRDHUP, 0};
  if (poll(&ready, 1, 0) != 1) return false;
  if ((ready.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0) return true;
  char byte = 0;
  const ssize_t got = recv(connection, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR);
}

// A fault of a lost display is the loss; any other goes to the handler found before, with the
// fault's own handling: a fault met again as this returns, a signal sent raised again.
void OnFault(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  if (ConnectionClosed() && caught.onLoss != nullptr) caught.onLoss();
  HandBack(signal);
  if (info->si_code <= 0) raise(signal);
  errno = savedErrno;
}

// A write of the process' own into the closed connection: the signal is let go, the write fails
// with EPIPE, and Xlib meets the loss. Any other broken pipe (standard output's) or SIGPIPE sent
// goes to the handler found before, which ends the program by it.
void OnBrokenPipe(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  const bool ownWrite = info->si_code == SI_USER && info->si_pid == getpid();
  if (!ownWrite || !ConnectionClosed()) {
    HandBack(signal);
    raise(signal);
  }
  errno = savedErrno;
}

}  // namespace

void CatchXDisplayFailures(const XDisplayCatch& handlers) {
  caught = handlers;
  XSetIOErrorHandler(OnIoError);
  XSetErrorHandler(OnError);
  for (int i = 0; i < 3; ++i) {
    sigaction(Caught[i], nullptr, &before[i]);
    if (before[i].sa_handler == SIG_IGN) continue;  // a broken pipe ignored fails its write
    struct sigaction action = {};
    action.sa_sigaction = Caught[i] == SIGPIPE ? OnBrokenPipe : OnFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(Caught[i], &action, nullptr);
  }
}

void WatchXConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    connection = ConnectionNumber(info.info.x11.display);
    serverProcess = PeerProcess(connection);
  }
}

int WatchedXServerProcess() {
  return serverProcess;
}
