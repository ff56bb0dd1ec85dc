// Feeds arbitrary bytes, as an .asc file, through loading, the program's preparation and, when
// it would show the mesh, the program's wireframe frame, its turn and its shaded frame. The
// floating-point traps stay masked here, so the garbage that a real run would stop with a run-time
// error flows on into the drawing, which must still never touch memory outside the mesh and the
// surfaces.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx13/display.h"
#include "mesh/asc_loader.h"
#include "pc/memory.h"
#include "shell/animation.h"
#include "shell/light.h"
#include "shell/startup.h"

namespace {

std::string InputPath() {
  const char* dir = getenv("TMPDIR");
  return std::string(dir != nullptr ? dir : "/tmp") + "/asc-fuzz-" + std::to_string(getpid()) +
         ".asc";
}

bool WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = fwrite(data, 1, size, file) == size;
  return fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitAngleTables();
  InitGraphics();
  SetUpLightAndPalette();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = InputPath();
  if (!WriteInput(path, data, size)) abort();

  auto* mesh = static_cast<MeshObject*>(PcGetMem(sizeof(MeshObject)));
  void* block = nullptr;
  BufferSegment buffer = 0;
  AllocFrameBuffer(block, buffer);

  LoadAsc(path.c_str(), *mesh, (size & 1) != 0);
  if (PrepareMesh(*mesh)) {
    int16_t frameIndex = 0;
    DrawMode = DrawWireframeMode;
    DrawFrame(*mesh, buffer);
    TurnAfterFrame(*mesh, frameIndex);
    DrawMode = DrawShadedMode;
    DrawFrame(*mesh, buffer);
    CopyToScreen(buffer, ScreenSegment);
  }

  FreeFrameBuffer(block);
  PcFreeMem(mesh);
  return 0;
}
