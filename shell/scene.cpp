#include "shell/scene.h"

#include "math3d/math3d.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "shell/animation.h"
#include "shell/float_faults.h"
#include "shell/light.h"
#include "shell/startup.h"

void StartModules(int argc, char** argv) {
  PcStart(argc, argv);
#if EXTENDED_SOFTWARE
  ReportFloatFaults();  // the x87 build's traps are armed by PcStart
#endif
  StartDemoModules();
}

void StartDemoModules() {
  InitAngleTables();
  InitGraphics();
}

bool LoadScene(const char* path) {
  if (Mesh == nullptr) Mesh = static_cast<MeshObject*>(PcGetMem(sizeof(MeshObject)));
  return LoadAndPrepareMesh(path, *Mesh);
}

void UnloadScene() {
  PcFreeMem(Mesh);
  Mesh = nullptr;
}

void StartScene(Scene& scene, int16_t drawMode) {
  SetUpLightAndPalette();
  DrawMode = drawMode;
  AllocFrameBuffer(scene.block, scene.surface);
  scene.frameIndex = 0;
}

void EndScene(Scene& scene) {
  FreeFrameBuffer(scene.block);
}

void ShowSceneFrame(Scene& scene, Retrace retrace) {
  DrawFrame(*Mesh, scene.surface);
  if (retrace == Retrace::Wait) WaitRetrace();
  CopyToScreen(scene.surface, ScreenSegment);
  TurnAfterFrame(*Mesh, scene.frameIndex);
}
