// A test takes a helper of another test folder; of the programs it may use anything.
#include "pc/capture/gif.h"
#include "tests/gfx13/test_surface.h"
#include "tests/mesh/mesh_fixture.h"
#include "tests/support/expected_files.h"
#include "tools/weld.h"
