// A scene: what the program does before its first frame, and its frames, as one interface for
// the program body, the benchmarks, the thumbnailer, the fuzzer and the soak run.
//
// The state a frame reads keeps the program's names and places. Only these functions and the
// program's keys (HandleKey) write it; no caller sets it by hand:
//   shell/animation.h  Mesh, the one mesh: allocated in the PC's heap and loaded by LoadScene,
//                      freed by UnloadScene. DrawMode: set by StartScene, then by the M and S
//                      keys. FrameCount and TickCount (sorted edition): the program's loop
//                      (RunAnimation, shell/demo.cpp).
//   mesh/drawing.h     Light, BaseColor and ShadeLevels, which the mesh's drawing reads: set by
//                      StartScene (SetUpLightAndPalette, shell/light.cpp); the Space key turns
//                      the light, Enter moves BaseColor to the next ramp.
//   shell/light.h      Palette, the DAC's 256 entries: built by StartScene.
#pragma once

#include <cstdint>

#include "gfx13/display.h"
#include "mesh/mesh.h"

struct Scene {
  void* block;            // the frame buffer's heap block
  BufferSegment surface;  // the frame buffer, where each frame is drawn
  int16_t frameIndex;     // the table index of the next frame's turn
};

// The emulated PC with its console and keyboard, then the demo's modules, as the program starts.
void StartModules(int argc, char** argv);

// The demo's modules alone (the angle tables, the graphics' row offsets), for a caller that
// starts no PC: its memory serves without one, and its console, keyboard and floating-point
// traps stay off.
void StartDemoModules();

inline constexpr double FitRadius = 180.0;

// Centres the loaded mesh and, when it can be shown, fits it to FitRadius and gives it the half
// turn about x that the first frame shows. False, the mesh only centred, when it cannot.
bool PrepareMesh(MeshObject& mesh);

// Loads the named file into the mesh and prepares it, as the program does.
bool LoadAndPrepareMesh(const char* path, MeshObject& mesh);

// Whether the centred mesh can be fitted to FitRadius and shown: its vertices are not all at one
// point, so that one lies away from the origin.
bool IsDisplayable(const MeshObject& mesh);

// Loads the named file into Mesh, allocated first when there is none, and prepares it as the
// program does; false when it cannot be shown (it is then only centred).
bool LoadScene(const char* path);
void UnloadScene();

// The light, palette, ramp and shading levels as the demo starts, the drawing mode, the frame
// buffer allocated (run-time error 203 when the heap has no room) and the first frame's turn.
void StartScene(Scene& scene, int16_t drawMode);
void EndScene(Scene& scene);

enum class Retrace { Wait, Skip };

// One frame of the animation: Mesh drawn into the surface in DrawMode, the start of a vertical
// retrace waited for or not, the surface copied to the screen and Mesh turned for the next frame.
void ShowSceneFrame(Scene& scene, Retrace retrace);
