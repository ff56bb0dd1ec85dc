// The scene the benchmarks measure: the mesh, the frame buffer and the screen of the emulated PC,
// prepared as the program prepares them before its first frame.
#pragma once

#include <cstdint>

#include "gfx13/display.h"
#include "mesh/mesh.h"

// The bundled torus that fills the sorted edition's capacity: 435 vertices, 870 faces.
inline constexpr const char* CapacityTorus = MODELS_DIR "/toro.asc";
// The fixture with more vertices and faces than either edition holds.
inline constexpr const char* BeyondTheCapacities = TEST_DATA_DIR "/demasiados-vertices.asc";
// The largest file of the corpus, where the corpus is beside the checkout.
inline constexpr const char* LargestCorpusFile = ASC_CORPUS_DIR "/nether-construction.asc";

struct Scene {
  MeshObject* mesh;      // in the PC's heap, as the program body allocates it
  BufferSegment buffer;  // the off-screen frame buffer
  int16_t frameIndex;    // the table index of the next frame's turn
};

// Starts the modules once, then loads and prepares the mesh and sets up the light and the
// palette, by the program's own steps, as it does before its first frame, in wireframe. Every
// call starts afresh from the file, so a benchmark never sees the turns of another one.
Scene& PrepareScene(const char* fileName);

// One frame of the animation loop in the current DrawMode, by the program's own steps, without
// its wait for the retrace: drawn, copied to the screen, and the mesh turned.
void ShowFrame(Scene& scene);
