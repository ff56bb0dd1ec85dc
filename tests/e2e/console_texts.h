// The console texts that both editions write, as the end-to-end tests expect them: code page
// 437, CR LF line ends, the argument with its bytes as typed.
#pragma once

#include <initializer_list>
#include <regex>
#include <string>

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

// A run-time error report as the last line of the output: its number, or -1.
inline int ReportedError(const std::string& out) {
  static const std::regex report("Runtime error ([0-9]+) at [0-9A-F]{8}\\.\r\n$");
  std::smatch match;
  return std::regex_search(out, match, report) ? std::stoi(match[1].str()) : -1;
}
