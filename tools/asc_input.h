// Reading an .asc with the programs' own loader in its unbounded build, which holds as many
// vertices and faces as 16-bit vertex numbers can name, with the loader's mends (faces that name
// a vertex the file does not have are dropped): each block the loader reports an object of its
// own, named as the file names it, or the whole file one object where faces join blocks. Runs
// in the child process.
#pragma once

#include <string>
#include <string_view>

#include "tools/model.h"

inline constexpr const char* AscFormatName = "3D Studio ASCII";

// Throws Failure when the file holds more than the loader can, naming it `shownAs` (the path
// where that is empty).
Model ReadAsc(const std::string& path, const std::string& shownAs = {});

// True when the text has a line the loader takes for the start of a block ("Tri-mesh"): an .asc,
// as the bytes of standard input tell.
bool LooksLikeAsc(std::string_view text);
