// A benchmark takes a helper of one test folder.
#include "pc/memory.h"
#include "shell/animation.h"
#include "tests/e2e/run_program.h"
#include "tests/support/png_image.h"
