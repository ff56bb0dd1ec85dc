// The console texts that both editions write, as the end-to-end tests expect them: code page
// 437, CR LF line ends, the argument with its bytes as typed.
#pragma once

#include <initializer_list>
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

// The length of the run of characters from `set` that starts at `at`.
inline size_t SpanOf(const std::string& text, size_t at, const char* set) {
  const size_t end = text.find_first_not_of(set, at);
  return (end == std::string::npos ? text.size() : end) - at;
}

// A run-time error report, "Runtime error N at XXXXXXXX.", as the last line of the output: its
// number, or -1.
inline int ReportedError(const std::string& out) {
  const std::string lead = "Runtime error ";
  const size_t start = out.rfind(lead);
  if (start == std::string::npos) return -1;
  size_t at = start + lead.size();
  const size_t digits = SpanOf(out, at, "0123456789");
  const std::string code = out.substr(at, digits);
  at += digits;
  if (digits == 0 || out.compare(at, 4, " at ") != 0) return -1;
  at += 4;
  const size_t location = SpanOf(out, at, "0123456789ABCDEF");
  if (location < 8 || out.compare(at + location, std::string::npos, ".\r\n") != 0) return -1;
  return std::stoi(code);
}
