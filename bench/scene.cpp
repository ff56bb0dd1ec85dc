#include "bench/scene.h"

#include "mesh/asc_loader.h"
#include "mesh/drawing.h"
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

void LoadAndPrepare(const char* fileName, MeshObject& mesh) {
  LoadAsc(fileName, mesh, false);
  CenterMesh(mesh);
  FitMesh(mesh, FitRadius);
  RotateMesh(mesh, 180, 0, 0);
}

Scene& PrepareScene(const char* fileName) {
  static Scene scene{};
  StartModules();
  if (scene.mesh == nullptr) {
    scene.mesh = static_cast<MeshObject*>(PcGetMem(sizeof(MeshObject)));
    void* block = nullptr;
    AllocFrameBuffer(block, scene.buffer);
  }
  LoadAndPrepare(fileName, *scene.mesh);
  InitLight();
  BuildPalette();
  BaseColor = 0;
  ShadeLevels = 63;
  scene.frameIndex = 0;
  ClearBuffer(0, scene.buffer);
  return scene;
}

void TurnAfterFrame(Scene& scene) {
  const FrameTurn turn = FrameRotation(scene.frameIndex);
  scene.frameIndex =
      static_cast<int16_t>(scene.frameIndex == AngleCount - 1 ? 0 : scene.frameIndex + 1);
  RotateMesh(*scene.mesh, turn.x, turn.y, turn.z);
}
