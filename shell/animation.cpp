/*
 * Draws a mesh as a wireframe or shaded with a light marker, and turns it between frames. Keys act
 * only through shared state: HandleKey changes DrawMode, BaseColor or Light, and the next
 * DrawFrame picks that up. The caller keeps the frame index that TurnAfterFrame advances.
 */
#include "shell/animation.h"

#include "gfx13/display.h"
#include "math3d/reals.h"
#include "mesh/drawing.h"
#include "pc/keycodes.h"
#include "shell/light.h"

MeshObject* Mesh = nullptr;
int16_t DrawMode = DrawWireframeMode;

#if EDITION_SORTED
int32_t FrameCount = 0;
int32_t TickCount = 0;
#endif

void DrawFrame(MeshObject& mesh, BufferSegment surface) {
  ClearBuffer(0, surface);
  if (DrawMode == DrawWireframeMode) {
    DrawWireframe(mesh, static_cast<uint8_t>(BaseColor + 63), surface);
  } else if (Light.z < 0.0) {
    // A light behind the mesh is covered by it.
    DrawLightMarker(surface);
    DrawShaded(mesh, surface);
  } else {
    // With Light.z zero or above, the marker is drawn last and so lies over the mesh.
    DrawShaded(mesh, surface);
    DrawLightMarker(surface);
  }
}

// `p` indexes both tables unchecked. Where the cosine is 1 and the sine 0, the turn is 3, -1, 1.
FrameTurn FrameRotation(int16_t p) {
  const Extended c = CosTable[p];
  const Extended s = SinTable[p];
  return FrameTurn{static_cast<int16_t>(Round(c * 3)), static_cast<int16_t>(Round(s * 2 - 1)),
                   static_cast<int16_t>(Round(-s * 2 + 1))};
}

// Wraps AngleCount - 1 to 0, keeping the index inside the tables.
int16_t NextFrameIndex(int16_t p) {
  return static_cast<int16_t>(p == AngleCount - 1 ? 0 : p + 1);
}

void TurnAfterFrame(MeshObject& mesh, int16_t& frameIndex) {
  // Taken before the index advances, so the first turn uses the caller's starting index.
  const FrameTurn turn = FrameRotation(frameIndex);
  frameIndex = NextFrameIndex(frameIndex);
  RotateMesh(mesh, turn.x, turn.y, turn.z);
}

KeyAction KeyActionOf(uint8_t key) {
  switch (key) {
    case KeyEnter:
      return KeyAction::NextRamp;
    case KeySpace:
      return KeyAction::TurnLight;
    case 'M':
    case 'm':
      return KeyAction::Wireframe;
    case 'S':
    case 's':
      return KeyAction::Shaded;
    default:
      return KeyAction::None;
  }
}

void HandleKey(uint8_t key) {
  switch (KeyActionOf(key)) {
    case KeyAction::NextRamp:
      // The cast wraps the sum modulo 256.
      BaseColor = static_cast<uint8_t>(BaseColor + RampLength);
      break;
    case KeyAction::TurnLight:
      RotatePoint(Light, 0, -2, 0);
      break;
    case KeyAction::Wireframe:
      DrawMode = DrawWireframeMode;
      break;
    case KeyAction::Shaded:
      DrawMode = DrawShadedMode;
      break;
    case KeyAction::None:
      break;
  }
}
