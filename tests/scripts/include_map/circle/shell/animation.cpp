/*
 * Calls the start-up, which in turn calls the animation again.
 */
#include "shell/animation.h"

#include "shell/startup.h"

void RunAnimation() {
  StartProgram();
}
