// The animation: what a frame draws and how it turns the mesh, and the keyboard controls of the
// frame loop (RunAnimation, shell/demo.h).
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

// The turn applied after the frame drawn with table index p.
struct FrameTurn {
  int16_t x;
  int16_t y;
  int16_t z;
};
FrameTurn FrameRotation(int16_t p);

// The table index of the frame after the one drawn with index p, round the tables.
int16_t NextFrameIndex(int16_t p);

// Draws one frame of the mesh into the surface: cleared, then the mesh in DrawMode and, when
// shaded, the light's marker (first when the light is behind the mesh, which then covers it).
void DrawFrame(MeshObject& mesh, BufferSegment surface);

// The frame's turn: the mesh turned by FrameRotation(frameIndex), the index moved on to the
// next frame's.
void TurnAfterFrame(MeshObject& mesh, int16_t& frameIndex);

// What a key read by the loop does: the one rule for the loop's keys, which HandleKey follows and
// the browser's page says aloud (shell/web_key_actions.cpp). A key without a character code
// reaches the loop as two reads, 0 and then its extended code, each taken as a key of its own.
enum class KeyAction : uint8_t { None, NextRamp, TurnLight, Wireframe, Shaded };
KeyAction KeyActionOf(uint8_t key);

// Acts on one key read by the loop.
void HandleKey(uint8_t key);
