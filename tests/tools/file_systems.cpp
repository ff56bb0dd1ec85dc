/*
 * Gives the calling process a seccomp filter that makes selected calls fail with an error number
 * instead of ending it, so its fallback paths can run. The first kind installs no filter.
 */
#include "tests/tools/file_systems.h"

#include <fcntl.h>
#include <seccomp.h>
#include <unistd.h>

#include <cerrno>

const char* NameOf(FileSystem fileSystem) {
  switch (fileSystem) {
    case FileSystem::WithUnnamedFiles:
      return "unnamed files";
    case FileSystem::WithUnnamedFilesLinkedThroughProc:
      return "unnamed files linked through /proc";
    case FileSystem::WithoutUnnamedFiles:
      break;
  }
  return "no unnamed files";
}

void BehaveAs(FileSystem fileSystem) {
  if (fileSystem == FileSystem::WithUnnamedFiles) return;
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (filter == nullptr) _exit(90);
  if (fileSystem == FileSystem::WithoutUnnamedFiles) {
    // O_TMPFILE includes the O_DIRECTORY bit; without masking it off, the remaining bit alone
    // tells an unnamed file from an ordinary folder open.
    const scmp_datum_t flag = O_TMPFILE & ~O_DIRECTORY;
    seccomp_rule_add(filter, SCMP_ACT_ERRNO(EOPNOTSUPP), SCMP_SYS(openat), 1,
                     SCMP_A2(SCMP_CMP_MASKED_EQ, flag, flag));
#ifdef __NR_open
    seccomp_rule_add(filter, SCMP_ACT_ERRNO(EOPNOTSUPP), SCMP_SYS(open), 1,
                     SCMP_A1(SCMP_CMP_MASKED_EQ, flag, flag));
#endif
  } else {
    // Only links with AT_EMPTY_PATH fail; those through /proc still pass.
    seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOENT), SCMP_SYS(linkat), 1,
                     SCMP_A4(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
  }
  if (seccomp_load(filter) != 0) _exit(90);
  seccomp_release(filter);
}
