// The scene the benchmarks measure: the program's own (shell/scene.h), on the models below.
#pragma once

#include <cstdint>

#include "shell/animation.h"
#include "shell/scene.h"

// The bundled torus that fills the sorted edition's capacity: 435 vertices, 870 faces.
inline constexpr const char* CapacityTorus = MODELS_DIR "/toro.asc";
// The fixture with more vertices and faces than either edition holds.
inline constexpr const char* BeyondTheCapacities = TEST_DATA_DIR "/demasiados-vertices.asc";
// The largest file of the corpus, where the corpus is beside the checkout.
inline constexpr const char* LargestCorpusFile = ASC_CORPUS_DIR "/nether-construction.asc";

// The scene of the file as the program starts it before its first frame, in the drawing mode
// given, on the demo's modules without a PC. Every call starts afresh from the file, so a
// benchmark never sees the turns of another one.
Scene& PrepareScene(const char* fileName, int16_t drawMode = DrawWireframeMode);
