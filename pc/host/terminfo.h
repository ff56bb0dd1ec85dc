// The host terminal's description in the terminfo database, as far as the console needs it:
// the sequence that clears its screen.
#pragma once

#include <string>

// The clear_screen string of the terminal type `term` (the value of TERM), its padding left
// out; empty for a terminal that cannot clear (dumb), an unknown type, or none (null).
// The database is searched where the C library's curses searches it: $TERMINFO, ~/.terminfo,
// $TERMINFO_DIRS, then /etc/terminfo, /lib/terminfo and /usr/share/terminfo.
std::string PcTerminalClearSequence(const char* term);
