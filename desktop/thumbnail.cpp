#include "desktop/thumbnail.h"

#include "gfx13/display.h"
#include "pc/address_space.h"
#include "pc/memory.h"
#include "shell/animation.h"
#include "shell/light.h"
#include "shell/startup.h"

RgbaPicture ThumbnailOf(const char* path, int size) {
  PrepareMesh(path);
  SetUpLightAndColours();
  void* block = nullptr;
  BufferSegment buffer = 0;
  AllocFrameBuffer(block, buffer);
  DrawMode = DrawShadedMode;
  DrawFrame(buffer);
  RgbaPicture picture = SquareAroundDrawing(PcPointer(buffer, 0), Palette, size);
  FreeFrameBuffer(block);
  PcFreeMem(Mesh);
  Mesh = nullptr;
  return picture;
}
