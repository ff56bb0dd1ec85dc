#include "shell/scene.h"

#include "math3d/math3d.h"
#include "mesh/asc_loader.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "shell/animation.h"
#include "shell/float_faults.h"
#include "shell/light.h"

namespace {

// True when no two vertices differ, as in a mesh of one vertex or none. Centring can leave such a
// point a rounding error off the origin; fitted, it would still show nothing.
bool AllAtOnePoint(const MeshObject& mesh) {
  for (int i = 2; i <= mesh.vertexCount; ++i) {
    const Point3D& vertex = mesh.vertices[i];
    const Point3D& first = mesh.vertices[1];
    if (vertex.x != first.x || vertex.y != first.y || vertex.z != first.z) return false;
  }
  return true;
}

}  // namespace

bool PrepareMesh(MeshObject& mesh) {
  CenterMesh(mesh);
  if (!IsDisplayable(mesh)) return false;
  FitMesh(mesh, FitRadius);
  RotateMesh(mesh, 180, 0, 0);
  return true;
}

bool LoadAndPrepareMesh(const char* path, MeshObject& mesh) {
  LoadAsc(path, mesh, false);
  return PrepareMesh(mesh);
}

// Two vertices that differ leave one away from the origin after centring: the fit has a distance
// to scale. Where its scale is beyond the largest real (a mesh smaller than about 1e-306), the
// fit faults with the run-time error of an overflow, as any arithmetic of the program does.
bool IsDisplayable(const MeshObject& mesh) {
  return !AllAtOnePoint(mesh);
}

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
