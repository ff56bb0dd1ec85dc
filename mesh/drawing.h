// Whole-mesh drawing into a surface, and the shading state that the demo shell sets.
#pragma once

#include <cstdint>

#include "gfx13/display.h"
#include "mesh/mesh.h"

extern Point3D Light;        // unit vector from the mesh centre toward the light
extern uint8_t BaseColor;    // first palette entry of the current colour ramp
extern uint8_t ShadeLevels;  // the shade of a face turned squarely toward the light

// Outlines every front-facing face in the colour.
void DrawWireframe(MeshObject& mesh, uint8_t color, BufferSegment surface);

// Fills every front-facing face in its shade of the current ramp.
void DrawShaded(MeshObject& mesh, BufferSegment surface);
