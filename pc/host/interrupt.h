// Ctrl-Break from the host: on Linux SIGINT (Ctrl+C while the terminal is not raw, or a program's
// kill); on Windows the console's Ctrl+C and Ctrl+Break events. Raw, the terminal and the console
// bring Ctrl+C as a key instead (pc/host/stdin_keys.h).
#pragma once

// `echoed`: the terminal has shown the ^C itself.
using PcInterruptHandler = void (*)(bool echoed);

// From then on each interrupt calls `handler`, at any moment (in a signal handler, or on the
// console's own thread): it may only note the break.
void PcCatchInterrupt(PcInterruptHandler handler);
