#include "pc/video.h"

void PcVideoStart() {}
void PcVideoModeChanged(uint8_t, uint8_t) {}
void PcVideoRetrace() {}
void PcVideoPoll() {}
void PcVideoStop() {}
