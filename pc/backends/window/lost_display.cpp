#include "pc/backends/window/lost_display.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>

namespace {

XDisplayCatch caught = {};
volatile sig_atomic_t connection = -1;  // the watched connection's socket; -1 none yet
struct sigaction faultsBefore[2] = {};
constexpr int Faults[2] = {SIGSEGV, SIGBUS};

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
  const int which = signal == SIGSEGV ? 0 : 1;
  sigaction(signal, &faultsBefore[which], nullptr);
  if (info->si_code <= 0) raise(signal);
  errno = savedErrno;
}

}  // namespace

void CatchXDisplayFailures(const XDisplayCatch& handlers) {
  caught = handlers;
  XSetIOErrorHandler(OnIoError);
  XSetErrorHandler(OnError);
  struct sigaction fault = {};
  fault.sa_sigaction = OnFault;
  fault.sa_flags = SA_SIGINFO;
  sigemptyset(&fault.sa_mask);
  for (int i = 0; i < 2; ++i) sigaction(Faults[i], &fault, &faultsBefore[i]);
}

void WatchXConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    connection = ConnectionNumber(info.info.x11.display);
  }
}
