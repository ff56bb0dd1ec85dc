// The animation: the frame loop that draws, shows and turns the mesh, and its keyboard controls.
#pragma once

#include <cstdint>

#include "gfx13/display.h"
#include "mesh/mesh.h"

inline constexpr int16_t DrawWireframeMode = 0;
inline constexpr int16_t DrawShadedMode = 1;

extern MeshObject* Mesh;  // the one mesh, allocated by the program body
extern int16_t DrawMode;

#if EDITION_SORTED
extern int32_t FrameCount;  // frames shown during the run
extern int32_t TickCount;   // BIOS ticks that passed during the run
#endif

// Draws the mesh into `buffer` as DrawMode says, the light's star with it when shaded.
void DrawFrame(BufferSegment buffer);

// The turn applied after the frame drawn with table index p.
struct FrameTurn {
  int16_t x;
  int16_t y;
  int16_t z;
};
FrameTurn FrameRotation(int16_t p);

// Acts on one key read by the loop.
void HandleKey(uint8_t key);

// Shows frames until Esc; the display is left in mode 13h.
void RunDemo();
