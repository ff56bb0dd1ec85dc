// The demo's one light and its colours: the light's starting direction, the star that marks it,
// and the palette of four 64-level ramps (red, green, blue, yellow).
#pragma once

#include <cstdint>

#include "gfx13/display.h"
#include "math3d/math3d.h"

inline constexpr int RampLength = 64;

extern uint8_t Palette[DacSize];  // the DAC's 256 entries

// Light = (0, 0, 1), pointing at the viewer.
void InitLight();

void BuildPalette();

// The light and the colours as the demo starts: the light at its start, the palette, the first
// ramp (red) and all 63 levels of shading.
void SetUpLightAndPalette();

// The marker's eight spoke ends, in drawing order, around its centre on the screen.
struct MarkerShape {
  int16_t centerX;
  int16_t centerY;
  int16_t endX[8];
  int16_t endY[8];
};
MarkerShape LightMarkerShape(const Point3D& light);

// Draws the star that marks the light, in the current ramp's brightest colour.
void DrawLightMarker(BufferSegment surface);
