// The two programs under test and the console texts they write, as the end-to-end tests
// expect them: code page 437, CR LF line ends, the argument with its bytes as typed.
#pragma once

#include <initializer_list>
#include <string>

#include "tests/support/run_time_error.h"

// What an end-to-end test needs to know of an edition.
struct Edition {
  const char* name;
  const char* program;
  bool sorted;
  int maxVertices;
  const char* capacity;    // the usage text's line about the mesh's size
  const char* usage;       // "Uso:" and the program's name
  const char* faceOrder1;  // the two dialogue lines about the ordering of faces
  const char* faceOrder2;
};

inline const Edition Editions[] = {
    {"polivista", POLIVISTA_PATH, true, 870,
     "Admite un n\xA3mero m\xA0ximo de 870 v\x82rtices y 870 caras",
     "Uso:   polivista <objeto.asc>",
     "Ahora con ordenamiento de caras para visualizar correctamente", "cualquier objeto!"},
    {"dudidaz", DUDIDAZ_PATH, false, 920,
     "Admite un n\xA3mero m\xA0ximo de 920 v\x82rtices y 920 caras", "Uso:   dudidaz <objeto.asc>",
     "Esta versi\xA2n no incluye ordenamiento de caras, por lo tanto",
     "algunos objetos no se visualizar\xA0n bien al aplicar sombreado"},
};

inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::string FileError(const std::string& argument) {
  return Lines({"", "No existe el archivo " + argument, ""});
}

inline std::string Counts(const std::string& argument, int vertices, int faces) {
  return Lines({"El objeto cargado es: " + argument,
                "N\xA3mero de v\x82rtices: " + std::to_string(vertices),
                "N\xA3mero de caras:    " + std::to_string(faces)});
}

inline std::string Report(const std::string& argument, int vertices, int faces) {
  return Counts(argument, vertices, faces) + Lines({"", "Presiona una tecla para empezar..."});
}

inline const std::string Refusal =
    Lines({"", "El archivo no contiene ning\xA3n objeto que se pueda mostrar.", ""});

// The sorted edition's closing report of a run shorter than one timer tick.
inline const std::string NoRateMeasured = Lines(
    {"No se pudo medir la velocidad: la demostraci\xA2n dur\xA2 menos de un tic del reloj.", ""});

// A run-time error report, "Runtime error N at XXXXXXXX.", as the last line of the output: its
// number, or -1.
inline int ReportedError(const std::string& out) {
  return FindRunTimeError(out).code;
}
