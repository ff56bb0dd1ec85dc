// The floor (one clear and one copy of a 64000-byte surface), whole frames as the animation loop
// draws them, and the parts of a frame, each on the capacity torus.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/benchmarks.h"
#include "bench/scene.h"
#include "gfx13/display.h"
#include "mesh/depth_order.h"
#include "mesh/drawing.h"
#include "mesh/faces.h"
#include "pc/memory.h"
#include "shell/animation.h"
#include "shell/light.h"

namespace {

// What no frame can go below: memset of the frame buffer and memcpy of it to the screen.
void Floor(benchmark::State& state) {
  const Scene& scene = PrepareScene(CapacityTorus);
  uint8_t* buffer = SurfacePointer(scene.surface);
  uint8_t* screen = SurfacePointer(ScreenSegment);
  for (auto _ : state) {
    std::memset(buffer, 0, SurfaceSize);
    benchmark::ClobberMemory();
    std::memcpy(screen, buffer, SurfaceSize);
    benchmark::ClobberMemory();
  }
}

void Frames(benchmark::State& state, int16_t drawMode) {
  Scene& scene = PrepareScene(CapacityTorus, drawMode);
  for (auto _ : state) ShowSceneFrame(scene, Retrace::Skip);
}

void ProjectMeshPart(benchmark::State& state) {
  PrepareScene(CapacityTorus);
  for (auto _ : state) ProjectMesh(*Mesh);
}

void RotateMeshPart(benchmark::State& state) {
  Scene& scene = PrepareScene(CapacityTorus);
  for (auto _ : state) TurnAfterFrame(*Mesh, scene.frameIndex);
}

void FrontFacePass(benchmark::State& state) {
  PrepareScene(CapacityTorus);
  const MeshObject& mesh = *Mesh;
  ProjectMesh(*Mesh);
  for (auto _ : state) {
    int front = 0;
    for (int k = 1; k <= mesh.faceCount; ++k) front += IsFrontFacing(mesh.faces[k], mesh) ? 1 : 0;
    benchmark::DoNotOptimize(front);
  }
}

// The front-facing faces of the first frame, in the order the shaded drawing fills them, with
// their colours and (sorted edition) depths as it leaves them.
struct FrameFaces {
  int16_t count = 0;
  FaceRec* faces[MaxFaces];
};

FrameFaces DrawnFaces(const Scene& scene) {
  DrawShaded(*Mesh, scene.surface);
  FrameFaces drawn;
  for (int k = 1; k <= Mesh->faceCount; ++k) {
    FaceRec& face = Mesh->faces[k];
    if (IsFrontFacing(face, *Mesh)) drawn.faces[drawn.count++] = &face;
  }
  return drawn;
}

void FillsPart(benchmark::State& state) {
  const Scene& scene = PrepareScene(CapacityTorus);
  FrameFaces drawn = DrawnFaces(scene);
#if EDITION_SORTED
  FaceList list;
  for (int i = 0; i < drawn.count; ++i) list[i + 1] = drawn.faces[i];
  SortFaces(list, 1, drawn.count);
  for (int i = 0; i < drawn.count; ++i) drawn.faces[i] = list[i + 1];
#endif
  for (auto _ : state) {
    for (int i = 0; i < drawn.count; ++i) FillFace(*Mesh, *drawn.faces[i], scene.surface);
  }
}

#if EDITION_SORTED
// Each pass sorts a fresh copy of the frame's list, in index order as the drawing builds it; the
// copy of 870 references is part of the figure.
void SortFacesPart(benchmark::State& state) {
  const Scene& scene = PrepareScene(CapacityTorus);
  const FrameFaces drawn = DrawnFaces(scene);
  FaceList indexOrder;
  for (int i = 0; i < drawn.count; ++i) indexOrder[i + 1] = drawn.faces[i];
  FaceList list;
  for (auto _ : state) {
    list = indexOrder;
    SortFaces(list, 1, drawn.count);
    benchmark::DoNotOptimize(list);
  }
}
#endif

void DrawWireframePart(benchmark::State& state) {
  const Scene& scene = PrepareScene(CapacityTorus);
  for (auto _ : state) DrawWireframe(*Mesh, 63, scene.surface);
}

}  // namespace

void RegisterFloorBenchmark() {
  benchmark::RegisterBenchmark(FloorName, Floor);
}

void RegisterFrameBenchmarks() {
  benchmark::RegisterBenchmark("frame/shaded", Frames, DrawShadedMode);
  benchmark::RegisterBenchmark("frame/wireframe", Frames, DrawWireframeMode);
  benchmark::RegisterBenchmark("part/ProjectMesh", ProjectMeshPart);
  benchmark::RegisterBenchmark("part/RotateMesh", RotateMeshPart);
  benchmark::RegisterBenchmark("part/front-face pass", FrontFacePass);
#if EDITION_SORTED
  benchmark::RegisterBenchmark("part/SortFaces", SortFacesPart);
#endif
  benchmark::RegisterBenchmark("part/fills", FillsPart);
  benchmark::RegisterBenchmark("part/DrawWireframe", DrawWireframePart);
}
