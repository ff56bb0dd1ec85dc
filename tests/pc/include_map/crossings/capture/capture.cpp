// Inside its own part, the capture may include its own headers.
#include "tests/pc/include_map/crossings/capture/capture.h"

#include "tests/pc/include_map/crossings/capture/gif.h"

void CaptureFrame() {
  AddGifFrame();
}
