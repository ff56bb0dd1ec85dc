// What the converter's end-to-end tests share: running ascconv and the two programs as a user
// does, and reading an .asc as the programs read it.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

// Runs ascconv in `directory`, or in the caller's working directory when it is empty, with
// `input` on its standard input.
RunResult Ascconv(const std::vector<std::string>& args, const std::string& directory = {},
                  std::string_view input = {});

// An .asc as the programs' loader reads it (built without their capacity): every block in one
// mesh, vertices counted from 0.
struct LoadedMesh {
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::array<int, 3>> faces;
};
LoadedMesh LoadAscFile(const std::string& path);

// True when every edge belongs to two faces: a closed surface always turns some faces to the
// viewer, where an open one may show nothing while it is seen edge-on or from behind.
bool IsClosed(const LoadedMesh& mesh);

// Six times the volume the faces enclose, as they run: positive when they run anticlockwise
// seen from outside, as the programs want them.
double SignedVolume(const LoadedMesh& mesh);

// What `program` shows of `model` in its first `frames` frames (wireframe), and how it ended:
// for one frame, that frame; for more, the pictures that differ from the one before (a screen
// that stays blank gives none).
struct Shown {
  RunResult run;
  std::vector<PngImage> frames;
};
Shown ShowInProgram(const std::string& program, const std::string& model, int frames);

bool IsBlank(const PngImage& frame);

// The programs, as the tests name them.
inline const char* const Programs[] = {POLIVISTA_PATH, DUDIDAZ_PATH};
