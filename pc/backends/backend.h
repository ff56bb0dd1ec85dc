// A back end shows the emulated screen and feeds the emulated keyboard. The headless one shows
// nothing and runs on the virtual clock; the window one (SDL2) runs on the real clock.
// The video glue makes every call with the floating-point traps masked (PcHostCode), so a back
// end may call its host libraries directly.
#pragma once

#include <cstdint>

class PcBackend {
 public:
  virtual ~PcBackend() = default;

  // Mode 13h was entered (open the window) or left (close it).
  virtual void EnterGraphics() = 0;
  virtual void LeaveGraphics() = 0;

  // A retrace has begun: show the 64000 bytes of video memory through the DAC (256 entries of
  // red, green, blue levels 0-63).
  virtual void Show(const uint8_t* videoMemory, const uint8_t* dac) = 0;

  // Take pending input events into the keyboard.
  virtual void Poll() = 0;

  // The program is ending: release everything.
  virtual void Shutdown() = 0;
};

// Ends the program, exit code 3, saying that the window cannot be opened and how to run without
// it; `reason` is the host's explanation, or null when there is none.
[[noreturn]] void PcWindowUnavailable(const char* reason);
