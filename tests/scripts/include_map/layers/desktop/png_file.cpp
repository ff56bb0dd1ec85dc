// The thumbnailer reaches past the capture's interface.
#include "pc/capture/gif_file.h"
#include "pc/exit.h"
#include "shell/startup.h"
