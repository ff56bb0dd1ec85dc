#include "desktop/thumbnail.h"

#include <cstring>

#include "gfx13/display.h"
#include "math3d/math3d.h"
#include "mesh/drawing.h"
#include "pc/address_space.h"
#include "pc/exit.h"
#include "pc/screen.h"
#include "shell/animation.h"
#include "shell/light.h"
#include "shell/scene.h"

namespace {

constexpr int ExitNothingToShow = 1;

// The mesh shaded into the frame buffer as the program draws it, but without the light's
// marker, which belongs to the running demo rather than to the model.
void DrawModel(const Scene& scene) {
  ClearBuffer(0, scene.surface);
  DrawShaded(*Mesh, scene.surface);
}

}  // namespace

// The frames of one round of the turn tables, from the first: the first whose silhouette
// fills the most of its picture is kept, so that a flat model seen edge-on in the first frame
// (a floor, a sign) is shown face on.
void ThumbnailFrame(const char* path, uint8_t* best) {
  if (!LoadScene(path)) PcExit(ExitNothingToShow);
  Scene scene{};
  StartScene(scene, DrawShadedMode);
  double bestShare = -1;
  for (int frame = 0; frame < AngleCount; ++frame) {
    DrawModel(scene);
    const uint8_t* drawn = PcPointer(scene.surface, 0);
    const double share = DrawingShareOfSquare(drawn);
    if (share > bestShare) {
      bestShare = share;
      std::memcpy(best, drawn, SurfaceSize);
    }
    TurnAfterFrame(*Mesh, scene.frameIndex);
  }
  EndScene(scene);
  UnloadScene();
}
