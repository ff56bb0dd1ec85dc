// The start-up calls the animation, which calls the start-up: a circle outside pc/.
#include "shell/startup.h"

#include "shell/animation.h"

void StartProgram() {
  RunAnimation();
}
