#include "pc/machine.h"

int main(int argc, char** argv) {
  PcStart(argc, argv);
  PcExit(0);
}
