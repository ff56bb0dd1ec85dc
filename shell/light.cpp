/*
 * Sets up the light and the colours, and turns the light's direction into a star on the screen.
 * SetUpLightAndPalette must run before a frame is drawn, since DrawLightMarker reads the light,
 * ramp and shading levels it sets. Palette is only filled in memory here; RunAnimation passes it
 * to the display.
 */
#include "shell/light.h"

#include <cstring>

#include "gfx13/primitives.h"
#include "math3d/reals.h"
#include "mesh/drawing.h"

uint8_t Palette[DacSize];

void InitLight() {
  Light = Point3D{0.0, 0.0, 1.0, 0, 0};
  NormalizeVector(Light);
}

namespace {

void SetEntry(int entry, uint8_t red, uint8_t green, uint8_t blue) {
  Palette[3 * entry] = red;
  Palette[3 * entry + 1] = green;
  Palette[3 * entry + 2] = blue;
}

}  // namespace

void BuildPalette() {
  std::memset(Palette, 0, sizeof Palette);
  // Levels stop at 63, the top of the VGA DAC's 6-bit range; entry 100 = 64 + 36 becomes (0, 36,
  // 0).
  for (int i = 0; i < RampLength; ++i) {
    const auto level = static_cast<uint8_t>(i);
    SetEntry(i, level, 0, 0);
    SetEntry(RampLength + i, 0, level, 0);
    SetEntry(2 * RampLength + i, 0, 0, level);
    SetEntry(3 * RampLength + i, level, level, 0);
  }
}

MarkerShape LightMarkerShape(const Point3D& light) {
  // The marker stands for the point (250x, 250y, 500z) and is scaled by its perspective factor.
  Point3D marker = light;
  ScalePoint(marker, 250.0, 250.0, 500.0);
  ProjectPoint(marker, 0.0, 0.0, 0.0);
  // For a unit light marker.z stays within -500 to 500, so the divisor cannot reach zero. The star
  // shrinks with distance: k is about 0.98 (512/524) at 500 and 0.34 (512/1524) at -500.
  const double k = 512 / (1024 - static_cast<Extended>(marker.z));

  MarkerShape shape{marker.sx, marker.sy, {}, {}};
  for (int i = 0; i < 8; ++i) {
    const Extended radius = (i % 2 == 0) ? 8 : 5;
    const int angle = 45 * i;
    shape.endX[i] = static_cast<int16_t>(marker.sx + Round(radius * CosTable[angle] * k));
    shape.endY[i] = static_cast<int16_t>(marker.sy + Round(radius * SinTable[angle] * k));
  }
  return shape;
}

void DrawLightMarker(BufferSegment surface) {
  const MarkerShape shape = LightMarkerShape(Light);
  // This is the current ramp's last entry: 63 while BaseColor is 0, 127 when it is 64.
  const auto color = static_cast<uint8_t>(ShadeLevels + BaseColor);
  for (int i = 0; i < 8; ++i) {
    DrawLine(shape.centerX, shape.centerY, shape.endX[i], shape.endY[i], color, surface);
  }
}

void SetUpLightAndPalette() {
  InitLight();
  BuildPalette();
  BaseColor = 0;
  ShadeLevels = 63;
}
