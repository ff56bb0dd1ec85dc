// The window back end of a program that can open a window: loaded from its module,
// pc_window.so, the first time the window is wanted, so that a run without one never maps SDL2.
// The module is looked for by the program's own file, links resolved, never on the library
// search path or in the current directory: beside the program (the build tree), then in the
// program's installed place (PREFIX/lib/games/polivista beside PREFIX/games). Once loaded it
// stays loaded, as SDL and Xlib may leave handlers behind. The file is opened once, checked
// (module_file.h), and that same open file is what the loader maps, through /proc/self/fd.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "pc/backends/window/memory_limit.h"
#include "pc/backends/window/module_file.h"
#include "pc/backends/window/module_finder.h"
#include "pc/backends/window/window_module.h"

namespace {

// The directory of the running program's file; false when the system does not say.
bool ProgramDirectory(std::filesystem::path& directory) {
  char file[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", file, sizeof file);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof file) return false;
  directory = std::filesystem::path(std::string(file, length)).parent_path();
  return true;
}

// Why the module could not be loaded, without the file's name where the loader starts with it.
std::string LoadError(const std::string& loaded) {
  const char* error = dlerror();
  std::string_view why = error != nullptr ? error : "?";
  const std::string named = loaded + ": ";
  if (why.starts_with(named)) why.remove_prefix(named.size());
  return std::string(why);
}

// The module's entry, from the file open on `fd`, checked first; null, with `reason`, when it
// cannot be had from it.
PcWindowModuleCreator LoadModule(int fd, const std::string& file, std::string& reason) {
  if (const std::string problem = ModuleFileProblem(fd); !problem.empty()) {
    reason = "no se puede cargar " + file + ": " + problem;
    return nullptr;
  }
  const std::string loaded = "/proc/self/fd/" + std::to_string(fd);
  void* module = dlopen(loaded.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* entry = module != nullptr ? dlsym(module, PcWindowModuleEntry) : nullptr;
  if (entry == nullptr) {
    // Where it does not fit the memory the process may map, the loader's reason says only that a
    // segment could not be mapped.
    const std::string limit = MemoryLimitText();
    reason = "no se puede cargar " + file + ": " + LoadError(loaded) +
             (limit.empty() ? "" : " (" + limit + ")");
    return nullptr;
  }
  return reinterpret_cast<PcWindowModuleCreator>(entry);
}

}  // namespace

PcWindowModuleCreator PcFindWindowModule(std::string& reason) {
  std::filesystem::path directory;
  if (!ProgramDirectory(directory)) {
    reason =
        "no se puede leer /proc/self/exe, por el que se busca " + std::string(PcWindowModuleFile);
    return nullptr;
  }
  const std::filesystem::path places[] = {
      directory, (directory / PC_WINDOW_MODULE_INSTALLED).lexically_normal()};
  for (const std::filesystem::path& place : places) {
    const std::string file = (place / PcWindowModuleFile).string();
    // Without blocking on a FIFO; the loader holds the file open once it is mapped.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) continue;
    if (fd < 0) {
      reason = "no se puede abrir " + file + ": " + std::strerror(errno);
      return nullptr;
    }
    const PcWindowModuleCreator entry = LoadModule(fd, file, reason);
    close(fd);
    return entry;
  }
  reason = "falta " + std::string(PcWindowModuleFile) + ", que la ventana necesita, en " +
           places[0].string() + " y en " + places[1].string();
  return nullptr;
}
