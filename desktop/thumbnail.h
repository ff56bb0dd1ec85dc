// The desktop's picture of a model: shaded as the program draws it, without the light's marker,
// from the frame of the spin that fills the picture most, in the square view of the screen
// (desktop/picture.h). The emulated PC must have been started.
#pragma once

#include "desktop/picture.h"

// The frame of the model in the file `path` that the picture shows, into `frame`, for
// SquareAroundDrawing to make the picture of. Ends the program as the program would on a file it
// cannot show: a run-time error for one it cannot read, exit code 1 for one with nothing to show.
void ThumbnailFrame(const char* path, uint8_t* frame);
