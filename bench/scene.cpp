/*
 * Keeps one scene for the life of the process, reloads its mesh on request, and draws, shows and
 * turns it one frame per call.
 */
#include "bench/scene.h"

#include "pc/memory.h"
#include "shell/animation.h"
#include "shell/light.h"
#include "shell/startup.h"

namespace {

// The module start-up of the program, without the console and keyboard of the PC.
void StartModules() {
  static bool started = false;
  if (started) return;
  InitAngleTables();
  InitGraphics();
  started = true;
}

}  // namespace

Scene& PrepareScene(const char* fileName) {
  static Scene scene{};
  StartModules();
  // Only the first call allocates; later ones load into the same mesh and reuse the same buffer.
  if (scene.mesh == nullptr) {
    scene.mesh = static_cast<MeshObject*>(PcGetMem(sizeof(MeshObject)));
    void* block = nullptr;
    AllocFrameBuffer(block, scene.buffer);
  }
  LoadAndPrepareMesh(fileName, *scene.mesh);
  SetUpLightAndPalette();
  DrawMode = DrawWireframeMode;
  scene.frameIndex = 0;
  ClearBuffer(0, scene.buffer);
  return scene;
}

void ShowFrame(Scene& scene) {
  DrawFrame(*scene.mesh, scene.buffer);
  CopyToScreen(scene.buffer, ScreenSegment);
  // Turning comes last, so the first frame shows the mesh as loaded.
  TurnAfterFrame(*scene.mesh, scene.frameIndex);
}
