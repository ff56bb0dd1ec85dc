/*
 * Runs the host's cmake to install one component of the build below a scratch root, and looks up
 * single values in desktop files.
 */
#include "tests/support/staged_install.h"

#include <fstream>

#include "tests/support/run_program.h"

std::string InstallBuildInto(const std::string& root) {
  RunOptions options;
  options.hostTool = true;
  options.timeoutMs = 120000;
  options.env = {"PATH=/usr/bin:/bin", "DESTDIR=" + root};
  const RunResult installed =
      Run(CMAKE_PATH, {"--install", BUILD_DIR, "--prefix", "/usr", "--component", "polivista"}, {},
          options);
  return installed.exitCode == 0 ? std::string() : installed.out + installed.err;
}

std::string DesktopFileValue(const std::string& file, const std::string& group,
                             const std::string& key) {
  std::ifstream lines(file);
  std::string line;
  bool inGroup = false;
  while (std::getline(lines, line)) {
    // Each heading opens the wanted group or closes it, so the same key in another group is passed
    // over.
    if (line.starts_with('[')) inGroup = line == "[" + group + "]";
    if (inGroup && line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return {};
}
