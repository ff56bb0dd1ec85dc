// Host code inside the emulated PC: while a PcHostCode lives, the floating-point traps that
// raise the program's run-time errors are masked, so that host code such as the C library's
// conversions, SDL2 or libpng can never raise a false report.
#pragma once

class PcHostCode {
 public:
  PcHostCode();
  ~PcHostCode();
  PcHostCode(const PcHostCode&) = delete;
  PcHostCode& operator=(const PcHostCode&) = delete;

 private:
  [[maybe_unused]] int savedTraps_;  // the traps armed before; none in the software build
};
