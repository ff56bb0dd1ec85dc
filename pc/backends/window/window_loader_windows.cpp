// The window back end on Windows: loaded from its module, pc_window.dll, the first time the
// window is wanted, so that a run without one never maps SDL2. The module is looked for only
// beside the program's own file, never on the DLL search path or in the current directory, and
// the DLLs it needs (SDL2.dll) only beside it and in the system's folder. Once loaded it stays
// loaded.
#include <windows.h>

#include <string>

#include "pc/backends/window/module_finder.h"
#include "pc/backends/window/window_module.h"

namespace {

std::string Utf8(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) {
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), size, nullptr, nullptr);
  }
  return text;
}

// The folder of the running program's file, with its final backslash; empty when the system
// does not say.
std::wstring ProgramFolder() {
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
    if (length == 0) return {};
    if (length < file.size()) {
      file.resize(length);
      break;
    }
    file.resize(file.size() * 2);
  }
  return file.substr(0, file.find_last_of(L"\\/") + 1);
}

// The system's words for error `code`, without the line end it ends them with.
std::string SystemMessage(DWORD code) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring words = length > 0 ? std::wstring(message, length) : std::wstring();
  LocalFree(message);
  while (!words.empty() &&
         (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ')) {
    words.pop_back();
  }
  return words.empty() ? "error " + std::to_string(code) : Utf8(words);
}

}  // namespace

PcWindowModuleCreator PcFindWindowModule(std::string& reason) {
  const std::wstring folder = ProgramFolder();
  if (folder.empty()) {
    reason =
        "no se sabe la carpeta del programa, donde se busca " + std::string(PcWindowModuleFile);
    return nullptr;
  }
  const std::wstring file =
      folder + std::wstring(PcWindowModuleFile, PcWindowModuleFile + sizeof PcWindowModuleFile - 1);
  if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    reason = "falta " + std::string(PcWindowModuleFile) + ", que la ventana necesita, en " +
             Utf8(folder.substr(0, folder.size() - 1));
    return nullptr;
  }
  HMODULE module = LoadLibraryExW(file.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  FARPROC entry = module != nullptr ? GetProcAddress(module, PcWindowModuleEntry) : nullptr;
  if (entry == nullptr) {
    reason = "no se puede cargar " + Utf8(file) + ": " + SystemMessage(GetLastError());
    return nullptr;
  }
  // Through a function of no arguments, which converts to any other without a warning.
  return reinterpret_cast<PcWindowModuleCreator>(reinterpret_cast<void (*)()>(entry));
}
