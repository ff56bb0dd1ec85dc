#include "desktop/thumbnail.h"

#include "pc/address_space.h"
#include "pc/exit.h"
#include "shell/animation.h"
#include "shell/light.h"
#include "shell/scene.h"

namespace {

constexpr int ExitNothingToShow = 1;

}  // namespace

RgbaPicture ThumbnailOf(const char* path, int size) {
  if (!LoadScene(path)) PcExit(ExitNothingToShow);
  Scene scene{};
  StartScene(scene, DrawShadedMode);
  ShowSceneFrame(scene, Retrace::Skip);
  RgbaPicture picture = SquareAroundDrawing(PcPointer(scene.surface, 0), Palette, size);
  EndScene(scene);
  UnloadScene();
  return picture;
}
