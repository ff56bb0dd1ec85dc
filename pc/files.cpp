#include "pc/files.h"

int PcParamCount() { return 0; }
const char* PcParamStr(int) { return ""; }
bool PcFileExists(const char*) { return false; }
void PcTextOpen(PcTextFile&, const char*) {}
int PcTextReadLine(PcTextFile&, char (&)[PcMaxLineLength]) { return 0; }
bool PcTextEof(PcTextFile&) { return true; }
void PcTextClose(PcTextFile&) {}
