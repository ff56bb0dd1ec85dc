/*
 * Keeps one static scene, starting the modules once and ending the previous scene before each
 * reload.
 */
#include "bench/scene.h"

Scene& PrepareScene(const char* fileName, int16_t drawMode) {
  static Scene scene{};
  static bool started = false;
  if (started) {
    EndScene(scene);
  } else {
    StartDemoModules();
    started = true;
  }
  LoadScene(fileName);
  StartScene(scene, drawMode);
  return scene;
}
