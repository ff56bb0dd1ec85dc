// Run-time errors. The report names the failing code by its offset in the executable file, so
// `addr2line -e polivista 0xLOCATION` finds its source line.
#include "pc/errors.h"

#include <cstdint>
#include <string>

#include "pc/console.h"
#include "pc/exit.h"
#include "pc/host/executable.h"

namespace {

// At least eight uppercase hexadecimal digits.
std::string Hex(uintptr_t value) {
  std::string digits;
  // Digits come from the low end, so each goes in front; the loop also runs on below eight digits,
  // so 0x1A2B gives "00001A2B" and 0 gives eight zeros.
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[value & 0xF]);
    value >>= 4;
  } while (value != 0 || digits.size() < 8);
  return digits;
}

int runErrorCode = 0;

struct ErrorMeaning {
  int code;
  const char* meaning;
};

constexpr ErrorMeaning Meanings[] = {
    {2, "archivo no encontrado"},
    {3, "ruta no encontrada"},
    {4, "demasiados archivos abiertos"},
    {5, "acceso denegado"},
    {6, "identificador de archivo no v\u00e1lido"},
    {8, "memoria insuficiente"},
    {30, "error de lectura"},
    {PcErrorDivisionByZero, "divisi\u00f3n por cero"},
    {PcErrorHeapOverflow, "memoria insuficiente para el mont\u00f3n"},
    {PcErrorFloatOverflow, "desbordamiento de coma flotante"},
    {PcErrorInvalidFloat, "operaci\u00f3n de coma flotante no v\u00e1lida"},
};

}  // namespace

int PcRunErrorCode() {
  return runErrorCode;
}

const char* PcErrorMeaning(int code) {
  for (const ErrorMeaning& entry : Meanings) {
    if (entry.code == code) return entry.meaning;
  }
  return "error desconocido";
}

void PcErrorsReset() {
  runErrorCode = 0;
}

void PcRunError(int code, const void* location) {
  // Set before PcExit runs the exit handlers, so that they can already read it through
  // PcRunErrorCode.
  runErrorCode = code;
  // With the base at 0x400000, a location of 0x401A2B is reported as 00001A2B.
  const uintptr_t offset = reinterpret_cast<uintptr_t>(location) - PcExecutableBase();
  // PcConsoleOut does not look for a Ctrl-Break; with PcWrite a pending one would end the program
  // with 255 before the report.
  PcConsoleOut("Runtime error " + std::to_string(code) + " at " + Hex(offset) + ".\r\n");
  PcExit(code);
}

void PcReportFloatFault(PcFloatFault fault, const void* location) {
  // PcRunError does not return, so no case runs into the next; an invalid operation leaves the
  // switch for the last call.
  switch (fault) {
    case PcFloatFault::DivisionByZero:
      PcRunError(PcErrorDivisionByZero, location);
    case PcFloatFault::Overflow:
      PcRunError(PcErrorFloatOverflow, location);
    case PcFloatFault::InvalidOperation:
      break;
  }
  PcRunError(PcErrorInvalidFloat, location);
}
