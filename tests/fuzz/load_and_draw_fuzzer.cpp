// Feeds arbitrary bytes, as an .asc file, through loading, preparation and one wireframe and one
// shaded frame into a frame buffer. The floating-point traps stay masked here, so the garbage
// that a real run would stop with a run-time error flows on into the drawing, which must still
// never touch memory outside the mesh and the surfaces.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx13/display.h"
#include "mesh/asc_loader.h"
#include "mesh/drawing.h"
#include "pc/memory.h"
#include "shell/light.h"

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
  InitLight();
  BuildPalette();
  BaseColor = 0;
  ShadeLevels = 63;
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
  CenterMesh(*mesh);
  FitMesh(*mesh, 180.0);
  RotateMesh(*mesh, 180, 0, 0);
  ClearBuffer(0, buffer);
  DrawWireframe(*mesh, 63, buffer);
  RotateMesh(*mesh, 3, -1, 1);
  DrawShaded(*mesh, buffer);
  DrawLightMarker(buffer);
  CopyToScreen(buffer, ScreenSegment);

  FreeFrameBuffer(block);
  PcFreeMem(mesh);
  return 0;
}
