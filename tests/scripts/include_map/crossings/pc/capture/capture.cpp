// Inside its own part, the capture may include its own headers.
#include "pc/capture/capture.h"

#include "pc/capture/gif.h"

void CaptureFrame() {
  AddGifFrame();
}
