// Feeds arbitrary bytes, as an .asc file, through the program's scene (shell/scene.h): loading
// and preparation and, when it would show the mesh, a wireframe frame with its turn, the S key
// and a shaded frame. The
// floating-point traps stay masked here, so the garbage that a real run would stop with a run-time
// error flows on into the drawing, which must still never touch memory outside the mesh and the
// surfaces.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/animation.h"
#include "shell/scene.h"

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
  StartDemoModules();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = InputPath();
  if (!WriteInput(path, data, size)) abort();

  if (LoadScene(path.c_str())) {
    Scene scene{};
    StartScene(scene, DrawWireframeMode);
    ShowSceneFrame(scene, Retrace::Skip);
    HandleKey('s');
    ShowSceneFrame(scene, Retrace::Skip);
    EndScene(scene);
  }
  UnloadScene();
  return 0;
}
