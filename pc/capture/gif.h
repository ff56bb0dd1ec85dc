// An animated GIF of one stay in mode 13h, written as the run goes. The screen is sampled at 50
// frames a second on the machine's clock: at each 2/100-s step from the start, the picture shown
// at that instant, which is the one the last retrace at or before it showed (until the first
// retrace, the screen as graphics began); the pictures in between are dropped. A frame lasts
// until the next step that shows something else, the last one until the recording ends, so the
// delays add up to the stay's length, rounded up to a hundredth. The last frame lasts 2/100 s at
// least, taken from the frame before where it can spare them; where it cannot, the recording is
// one hundredth longer.
//
// Pixels are the screen's indexes and colours the DAC's, expanded to 8 bits. The first frame
// is the whole screen, its DAC the global colour table; each later frame holds the rectangle that
// changed, its unchanged pixels transparent through an index it does not use (all of them opaque
// when it uses all 256), over the previous frame, which it keeps; it carries a colour table of
// its own only when an entry it uses has a colour other than the global table's. The animation
// loops for ever.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/capture/gif_file.h"
#include "pc/capture/screen_changes.h"
#include "pc/picture_rect.h"

struct GifFileType;

class GifRecorder {
 public:
  GifRecorder() = default;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Times are the machine's clock, in dot-clock units. Nothing is written until the first frame
  // is complete. Retrace and End return false when the file could not be written: Failure()
  // says why, and the recording has ended with the frames written before.
  void Begin(const std::string& path, const uint8_t* pixels, const uint8_t* dac, uint64_t time);
  bool Retrace(const uint8_t* pixels, const uint8_t* dac, uint64_t time);
  bool End(uint64_t time);

  bool Recording() const { return recording_; }
  const char* Failure() const { return failure_.c_str(); }

 private:
  bool SampleBefore(uint64_t time);
  bool Sample(const PcPicture& picture);
  bool WriteHeld(uint64_t hundredths);
  bool WriteLast(uint64_t hundredths);
  // How a frame is stored over the canvas.
  struct Layout {
    PictureRect area;
    PcColourChanges colours;  // from the canvas to the frame
    int transparent;
    bool ownColours;
  };
  Layout LayOut(const PcPicture& picture, bool first) const;
  bool PutFrame(const PcPicture& picture, int hundredths);
  bool Encode(const PcPicture& picture, const Layout& layout, int hundredths);
  bool OpenEncoder(const uint8_t* dac);
  bool EncoderFailed();
  bool Finish(bool written);
  static int Collect(GifFileType* gif, const uint8_t* bytes, int length);

  PcPicture shown_;   // shown at the last retrace
  PcPicture held_;    // sampled at the step heldStep_, not yet written
  PcPicture canvas_;  // what the frames written so far leave on the screen
  uint8_t globalDac_[DacSize];
  uint64_t origin_ = 0;
  uint64_t nextStep_ = 0;
  uint64_t heldStep_ = 0;
  bool holding_ = false;
  bool recording_ = false;
  std::string path_;
  GifFileType* gif_ = nullptr;
  std::vector<uint8_t> bytes_;  // what the encoder gave since the last write to the file
  GifFileOnDisk file_;
  uint64_t lastDelayAt_ = 0;  // where the delay of the frame written last is in the file
  int lastDelay_ = 0;
  std::string failure_;
};
