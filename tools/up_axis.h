// Which way is up in a model as read, and the turn that makes it +Z, as in 3D Studio.
#pragma once

#include "tools/model.h"
#include "tools/options.h"

// The up direction: an axis (1 y, 2 z) and its sign.
struct UpDirection {
  int axis;
  int sign;
};

// The --up option where given; otherwise the format's convention: Y for OBJ, glTF and
// whatever assimp itself turned to its Y-up; Z for STL, PLY, OFF, .asc and the files whose
// own coordinates the reading kept (3DS, ASE, Z-up COLLADA); FBX as its header says.
UpDirection GuessUp(const SourceFacts& facts, UpAxis option);

// Turns every part so that `up` becomes +Z: a rotation, so faces keep their winding.
void TurnUpToZ(Model& model, UpDirection up);

// The turn from the .asc's +Z up to +Y up, for the formats whose convention is Y-up.
Position ZUpToYUp(const Position& p);
