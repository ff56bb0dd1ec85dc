// The first half of the program body, the same in both editions: the start-up of the machine
// and the modules, the argument check, the start-up dialogue, the loading and preparation of the
// mesh, the object report and the wait for the start key.
#pragma once

#include <string_view>

#include "mesh/mesh.h"

// The texts in which the editions differ, in code page 437.
struct EditionTexts {
  std::string_view capacity;      // the usage text's line about the mesh's size
  std::string_view usage;         // "Uso:" and the program's name
  std::string_view faceOrder[2];  // the two dialogue lines about the ordering of faces
};

// Starts the modules (shell/scene.h) and runs up to the start key; ends the program after the usage
// text (exit code 0), the file error (1) or the refusal of a file with nothing to show (1).
void StartProgram(int argc, char** argv, const EditionTexts& texts);
