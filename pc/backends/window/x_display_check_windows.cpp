// On Windows there is no X display to ask of: nothing refuses the program, no server is missing,
// and no connection of its own can be closed by another program.
#include "pc/backends/window/x_display_check.h"

std::string XDisplayRefusal(const std::string&) {
  return {};
}

bool XServerAnswers(const std::string&, int) {
  return false;
}

int PeerProcess(int) {
  return 0;
}

bool XServerAbsent(const std::string&) {
  return false;
}
