// The command line and files on Windows: wide names, in the programs UTF-8.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>
#include <vector>

#include "pc/host/host_files.h"

namespace {

std::string Utf8(const wchar_t* wide) {
  // A length of -1 makes the size count the closing NUL: "ab" gives 3, and the string is made 2
  // long. A size of 0 (failure) or 1 (empty text) gives an empty string.
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  return text;
}

std::wstring Wide(const char* utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring text(size > 0 ? size - 1 : 0, L'\0');
  if (size > 1) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), size);
  return text;
}

std::vector<std::string> arguments;
// These point into the strings of `arguments`, which must not change once they are taken.
std::vector<char*> argumentPointers;
std::string programName;

}  // namespace

char** PcHostArguments(int& argc, char** argv) {
  // Taken once: a second call (the thumbnailer's, then the machine's) keeps the first's strings.
  if (!argumentPointers.empty()) {
    argc = static_cast<int>(arguments.size());
    return argumentPointers.data();
  }
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Nothing has been stored yet, so `argc` still fits the `argv` returned here.
  if (wide == nullptr) return argv;
  arguments.clear();
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i]));
  LocalFree(wide);
  argumentPointers.clear();
  // A separate pass, once every string is in place: growing the vector moves the strings, and a
  // short one holds its characters inside itself.
  for (std::string& argument : arguments) argumentPointers.push_back(argument.data());
  // Ends the list as argv ends, outside the count.
  argumentPointers.push_back(nullptr);
  argc = count;
  return argumentPointers.data();
}

const char* PcHostProgramName() {
  if (programName.empty()) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string name = Utf8(path);
    // With no separator, npos + 1 wraps to 0 and nothing is erased.
    name.erase(0, name.find_last_of("\\/") + 1);
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0) {
      name.resize(name.size() - 4);
    }
    programName = name;
  }
  return programName.c_str();
}

int PcHostOpenForReading(const char* path) {
  // Binary, so that line ends and a 1Ah byte are read as they stand; the descriptor is not passed
  // on to a restarted program.
  return _wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

PcHostFileKind PcHostKindOf(const char* path) {
  struct _stat64 status;
  if (_wstat64(Wide(path).c_str(), &status) != 0) return PcHostFileKind::Missing;
  switch (status.st_mode & _S_IFMT) {
    case _S_IFREG:
      return PcHostFileKind::Regular;
    case _S_IFDIR:
      return PcHostFileKind::Directory;
    default:
      return PcHostFileKind::Other;
  }
}

namespace {

// One argument of a command line as CommandLineToArgvW reads it back: quoted, its quotes and
// the backslashes before them escaped.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean: before a quote, one
    // becomes three (1 * 2 + 1), the last escaping the quote; before any other character they stay
    // as they are.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

}  // namespace

void PcHostRestart(const char* name, const char* argument) {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  // A string of its own, since CreateProcessW may write to the command line it is given.
  std::wstring line = Quoted(Wide(name)) + L" " + Quoted(Wide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &started)) {
    errno = ENOENT;
    return;
  }
  CloseHandle(started.hThread);
  WaitForSingleObject(started.hProcess, INFINITE);
  // Stays 1, a failure, if the exit code cannot be read.
  DWORD code = 1;
  GetExitCodeProcess(started.hProcess, &code);
  ExitProcess(code);
}
