// A back end shows the emulated screen and feeds the emulated keyboard. It only receives calls:
// the video glue opens it when the machine first needs its monitor (the first wait for a key, or
// graphics), hands it the graphics screen at each retrace and the text screen as it stands while
// the machine waits in text mode, and lets it poll its input events; the one call it makes into
// the PC is to push keys into the keyboard. A back end that cannot go on says so by returning
// false, and the glue reports it and ends the program. The headless back end shows nothing and
// runs on the virtual clock; the window (SDL2) runs on the real clock. Every call is made with
// the floating-point traps masked (PcTrapGuard), so a back end may call its host libraries
// directly. Deleting it closes its monitor.
#pragma once

#include <cstdint>
#include <string>

#include "pc/text_screen.h"

// The graphics screen at a retrace.
struct PcFrame {
  const uint8_t* videoMemory;  // the 64000 bytes of mode 13h
  const uint8_t* dac;          // 256 entries of red, green, blue levels 0-63
  bool dacChanged;             // the DAC was written since the frame before
};

// Why a back end cannot go on.
struct PcBackendFailure {
  enum class Kind { Unavailable, Lost };
  Kind kind = Kind::Unavailable;  // no screen could be had, or the one it had is gone
  std::string reason;             // the host's explanation
};

class PcBackend {
 public:
  virtual ~PcBackend() = default;

  // Each call returns false when the back end cannot go on; Failure() then says why, and no call
  // but the destructor follows.
  [[nodiscard]] virtual bool Open() = 0;                              // the monitor is needed
  [[nodiscard]] virtual bool Show(const PcFrame& frame) = 0;          // a retrace has begun
  [[nodiscard]] virtual bool ShowText(const PcTextFrame& frame) = 0;  // text mode, as it stands
  [[nodiscard]] virtual bool Poll() = 0;  // pending input events to the keys
  virtual const PcBackendFailure& Failure() const = 0;

  // True when the monitor goes on showing its last picture after the program has ended (the
  // browser's page does), so that the machine need not wait for a key to keep it.
  virtual bool KeepsLastPicture() const { return false; }

  // True once the user has asked the monitor to close (the window's close button): the program
  // is ending, and its last screen is not kept.
  virtual bool Closed() const { return false; }

  // From now on a key held down gives no more presses by repeating, only a key pressed afresh
  // does: the Esc that ended the program, held a little long, does not also close its last
  // screen.
  virtual void IgnoreKeyRepeats() {}

  // The file last dropped on the monitor (a path, in the host's bytes), taken: empty when none
  // was dropped since the last call.
  virtual std::string TakeDroppedFile() { return {}; }

  // Names the monitor anew (the window's title), in UTF-8; false when the back end cannot go
  // on. A monitor without a name ignores it.
  [[nodiscard]] virtual bool Retitle(const std::string& title) {
    (void)title;
    return true;
  }
};
