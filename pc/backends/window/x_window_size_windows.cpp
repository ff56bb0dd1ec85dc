// On Windows SDL knows its windows' real size, leaves their placement to the system, and gives
// them the icon it is handed: nothing of X to add.
#include "pc/backends/window/x_window_size.h"

bool XWindowSize(SDL_Window*, int&, int&) {
  return false;
}

void LeavePlacementToWindowManager(SDL_Window*) {}

void SetXWindowIcons(SDL_Window*, const WindowIcon*, int) {}
