/*
 * Loads a model, draws one shaded frame into an off-screen buffer and reduces that to a square
 * picture.
 */
#include "desktop/thumbnail.h"

#include "gfx13/display.h"
#include "pc/address_space.h"
#include "pc/exit.h"
#include "pc/memory.h"
#include "shell/animation.h"
#include "shell/light.h"
#include "shell/startup.h"

namespace {

constexpr int ExitNothingToShow = 1;

}  // namespace

RgbaPicture ThumbnailOf(const char* path, int size) {
  auto* mesh = static_cast<MeshObject*>(PcGetMem(sizeof(MeshObject)));
  if (!LoadAndPrepareMesh(path, *mesh)) PcExit(ExitNothingToShow);
  SetUpLightAndPalette();
  void* block = nullptr;
  BufferSegment buffer = 0;
  AllocFrameBuffer(block, buffer);
  DrawMode = DrawShadedMode;
  DrawFrame(*mesh, buffer);
  // The picture owns its pixels, so the buffer can be freed next; the colours are read from
  // Palette, not the DAC.
  RgbaPicture picture = SquareAroundDrawing(PcPointer(buffer, 0), Palette, size);
  FreeFrameBuffer(block);
  PcFreeMem(mesh);
  return picture;
}
