#include "pc/backends/window/x_display_check.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Where the display's server listens, from its name: "[protocol/][host]:number[.screen]".
struct DisplayAddress {
  bool local = false;  // the server's Unix socket, for an empty host or "unix"
  std::string host;    // otherwise, by TCP at port 6000 + number
  int number = 0;
};

bool ParseDisplay(std::string_view name, DisplayAddress& address) {
  std::string_view protocol;
  if (const size_t slash = name.find('/'); slash != std::string_view::npos) {
    protocol = name.substr(0, slash);
    name.remove_prefix(slash + 1);
  }
  const size_t colon = name.rfind(':');
  if (colon == std::string_view::npos || (colon > 0 && name[colon - 1] == ':')) return false;
  std::string_view host = name.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  std::string_view number = name.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.size() > 5 ||
      number.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  address.number = std::atoi(std::string(number).c_str());
  address.local = protocol == "unix" || host == "unix" || (host.empty() && protocol.empty());
  address.host = host;
  return true;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd` until the deadline; false when it passes first.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  pollfd ready{fd, events, 0};
  for (;;) {
    const int got = poll(&ready, 1, MillisecondsLeft(deadline));
    if (got > 0) return true;
    if (got == 0 || errno != EINTR) return false;
  }
}

// A socket connected to `address` (of `length` bytes) before the deadline; -1 when none.
int ConnectTo(int family, const sockaddr* address, socklen_t length, Clock::time_point deadline) {
  const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int error = 0;
  socklen_t size = sizeof error;
  if (connect(fd, address, length) == 0 ||
      (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline) &&
       getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)) {
    return fd;
  }
  close(fd);
  return -1;
}

// The server's Unix socket: its abstract name first, then its file, as Xlib tries them.
int ConnectLocal(int number, Clock::time_point deadline) {
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  for (const bool abstract : {true, false}) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
    const int fd =
        ConnectTo(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, deadline);
    if (fd >= 0) return fd;
  }
  return -1;
}

int ConnectTcp(const std::string& host, int number, Clock::time_point deadline) {
  addrinfo hints = {};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0) {
    return -1;
  }
  int fd = -1;
  for (const addrinfo* each = found; each != nullptr && fd < 0; each = each->ai_next) {
    fd = ConnectTo(each->ai_family, each->ai_addr, each->ai_addrlen, deadline);
  }
  freeaddrinfo(found);
  return fd;
}

enum class Answer { NoServer, Accepted, Refused, ClosedAtOnce, Silent };

// Opens a connection of the X protocol without authorization and reads the first byte of the
// server's answer: whether it would take such a client (Accepted), wants one authorized
// (Refused), or closes the connection before answering. `server` is the server's process, 0
// where it is not known.
Answer AskServer(const DisplayAddress& address, milliseconds limit, int& server) {
  const Clock::time_point deadline = Clock::now() + limit;
  const int fd = address.local ? ConnectLocal(address.number, deadline)
                               : ConnectTcp(address.host, address.number, deadline);
  server = 0;
  if (fd < 0) return Answer::NoServer;
  server = PeerProcess(fd);
  // Little-endian byte order, protocol 11.0, no authorization.
  const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Answer answer = Answer::Silent;
  if (send(fd, setup, sizeof setup, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof setup)) {
    answer = Answer::ClosedAtOnce;
  } else if (WaitFor(fd, POLLIN, deadline)) {
    unsigned char status = 0;
    const ssize_t got = recv(fd, &status, 1, MSG_DONTWAIT);
    if (got == 1) answer = status == 1 ? Answer::Accepted : Answer::Refused;
    if (got == 0 || (got < 0 && errno != EAGAIN)) answer = Answer::ClosedAtOnce;
  }
  close(fd);
  return answer;
}

// Opens and closes a connection through Xlib, with this process' authorization, Xlib's messages
// kept off standard error; false when the server refused it.
bool XlibConnects(const std::string& name) {
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  Display* display = XOpenDisplay(name.c_str());
  if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
  for (const int fd : {saved, null}) {
    if (fd >= 0) close(fd);
  }
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

// Where this process' authorization comes from.
std::string AuthorizationFile() {
  const char* file = std::getenv("XAUTHORITY");
  if (file != nullptr && *file != '\0') return "XAUTHORITY=" + std::string(file);
  return "XAUTHORITY sin definir: se usa ~/.Xauthority";
}

}  // namespace

int PeerProcess(int fd) {
  ucred peer = {};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return 0;
  return peer.pid;
}

std::string XDisplayRefusal(const std::string& name) {
  DisplayAddress address;
  if (!ParseDisplay(name, address)) return {};
  int server = 0;
  switch (AskServer(address, milliseconds(2000), server)) {
    case Answer::ClosedAtOnce:
      return "la pantalla " + name + " cierra la conexi\u00f3n nada m\u00e1s abrirla";
    case Answer::Refused:
      if (XlibConnects(name)) return {};
      return "el servidor X de la pantalla " + name +
             " rechaza la conexi\u00f3n por falta de autorizaci\u00f3n (" + AuthorizationFile() +
             ")";
    case Answer::NoServer:
    case Answer::Accepted:
    case Answer::Silent:
      return {};
  }
  return {};
}

bool XServerAbsent(const std::string& name) {
  DisplayAddress address;
  int server = 0;
  return ParseDisplay(name, address) &&
         AskServer(address, milliseconds(1000), server) == Answer::NoServer;
}

bool XServerAnswers(const std::string& name, int server) {
  DisplayAddress address;
  if (!ParseDisplay(name, address)) return false;
  int answering = 0;
  const Answer answer = AskServer(address, milliseconds(1000), answering);
  const bool sameServer = server == 0 || answering == 0 || answering == server;
  return sameServer && (answer == Answer::Accepted || answer == Answer::Refused);
}
