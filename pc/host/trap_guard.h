// The guard of host code inside the emulated PC: while a PcTrapGuard lives, the floating-point
// traps that raise the program's run-time errors are masked, so that host code such as the C
// library's conversions, SDL2 or libpng can never raise a false report.
#pragma once

class PcTrapGuard {
 public:
  PcTrapGuard();
  ~PcTrapGuard();
  PcTrapGuard(const PcTrapGuard&) = delete;
  PcTrapGuard& operator=(const PcTrapGuard&) = delete;

 private:
  [[maybe_unused]] int savedTraps_;  // the traps armed before; none in the software build
};
