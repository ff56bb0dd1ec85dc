// Starts a scene as polivista does and shows it for a number of frames, the mesh turned by the
// animation's turns, then prints how far its farthest vertex and the mean of its vertices lie
// from the origin. The turns accumulate in the stored coordinates, so this is the drift a run of
// that many frames leaves in the mesh. Exits 1 when the farthest vertex is off the fitted radius by
// more than the tolerance. The measures are taken in the host's long double, whatever the
// build's extended type.
//
//   mesh_drift FILE.asc FRAMES [TOLERANCE]   (default tolerance 1e-6)
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "math3d/math3d.h"
#include "shell/animation.h"
#include "shell/scene.h"

namespace {

void ShowFrames(long frames) {
  Scene scene{};
  StartScene(scene, DrawWireframeMode);
  for (long frame = 0; frame < frames; ++frame) ShowSceneFrame(scene, Retrace::Skip);
  EndScene(scene);
}

long double Distance(long double x, long double y, long double z) {
  return sqrtl(x * x + y * y + z * z);
}

long double Farthest(const MeshObject& mesh) {
  long double farthest = 0;
  for (int i = 1; i <= mesh.vertexCount; ++i) {
    const Point3D& v = mesh.vertices[i];
    farthest = std::fmax(farthest, Distance(v.x, v.y, v.z));
  }
  return farthest;
}

long double MeanOffset(const MeshObject& mesh) {
  long double x = 0;
  long double y = 0;
  long double z = 0;
  for (int i = 1; i <= mesh.vertexCount; ++i) {
    x += mesh.vertices[i].x;
    y += mesh.vertices[i].y;
    z += mesh.vertices[i].z;
  }
  return Distance(x, y, z) / mesh.vertexCount;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE.asc FRAMES [TOLERANCE]\n", argv[0]);
    return 2;
  }
  const long frames = std::atol(argv[2]);
  const long double tolerance = argc > 3 ? std::strtold(argv[3], nullptr) : 1e-6L;
  StartDemoModules();
  if (!LoadScene(argv[1])) {
    std::fprintf(stderr, "%s: nothing the program would show\n", argv[1]);
    return 2;
  }
  const long double before = Farthest(*Mesh);
  ShowFrames(frames);
  const long double after = Farthest(*Mesh);
  const long double deviation = after - FitRadius;
  std::printf("farthest vertex after fitting:   %.15Lf\n", before);
  std::printf("farthest vertex after %ld frames: %.15Lf (off the radius by %.3Le)\n", frames, after,
              deviation);
  std::printf("mean of the vertices after them:  %.3Le from the origin\n", MeanOffset(*Mesh));
  return std::fabs(deviation) <= tolerance ? 0 : 1;
}
