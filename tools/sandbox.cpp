// The filter lets every call through but the ones listed, which raise SIGSYS: the handler
// (async-signal-safe: two system calls) writes the report and exits. Opening is stopped only
// for the flags that write or create; reading stays open to the filter: the IO system the
// reading uses confines it to the model's folder, and Landlock, where the kernel has it, does
// so too.
#include "tools/sandbox.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/landlock.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

int reportFd = -1;
char reportTag = 0;

void OnStoppedCall(int /*signal*/, siginfo_t* info, void* /*context*/) {
  char message[1 + sizeof(int)];
  message[0] = reportTag;
  const int number = info->si_syscall;
  std::memcpy(message + 1, &number, sizeof number);
  const ssize_t ignored = write(reportFd, message, sizeof message);
  (void)ignored;
  _exit(0);
}

// Connecting, listening and talking to other processes; starting programs; changing files
// and folders; reaching into other processes; the kernel's submission rings, which would get
// round the filter.
constexpr int StoppedCalls[] = {
    SCMP_SYS(socket),
    SCMP_SYS(socketpair),
    SCMP_SYS(connect),
    SCMP_SYS(bind),
    SCMP_SYS(listen),
    SCMP_SYS(accept),
    SCMP_SYS(accept4),
    SCMP_SYS(execve),
    SCMP_SYS(execveat),
    SCMP_SYS(creat),
    SCMP_SYS(openat2),
    SCMP_SYS(truncate),
    SCMP_SYS(ftruncate),
    SCMP_SYS(fallocate),
    SCMP_SYS(unlink),
    SCMP_SYS(unlinkat),
    SCMP_SYS(rename),
    SCMP_SYS(renameat),
    SCMP_SYS(renameat2),
    SCMP_SYS(mkdir),
    SCMP_SYS(mkdirat),
    SCMP_SYS(rmdir),
    SCMP_SYS(link),
    SCMP_SYS(linkat),
    SCMP_SYS(symlink),
    SCMP_SYS(symlinkat),
    SCMP_SYS(mknod),
    SCMP_SYS(mknodat),
    SCMP_SYS(chmod),
    SCMP_SYS(fchmod),
    SCMP_SYS(fchmodat),
    SCMP_SYS(chown),
    SCMP_SYS(fchown),
    SCMP_SYS(lchown),
    SCMP_SYS(fchownat),
    SCMP_SYS(utime),
    SCMP_SYS(utimes),
    SCMP_SYS(utimensat),
    SCMP_SYS(futimesat),
    SCMP_SYS(setxattr),
    SCMP_SYS(lsetxattr),
    SCMP_SYS(fsetxattr),
    SCMP_SYS(removexattr),
    SCMP_SYS(lremovexattr),
    SCMP_SYS(fremovexattr),
    SCMP_SYS(mount),
    SCMP_SYS(umount2),
    SCMP_SYS(pivot_root),
    SCMP_SYS(chroot),
    SCMP_SYS(ptrace),
    SCMP_SYS(process_vm_writev),
    SCMP_SYS(process_vm_readv),
    SCMP_SYS(io_uring_setup),
    SCMP_SYS(memfd_create),
    SCMP_SYS(name_to_handle_at),
    SCMP_SYS(open_by_handle_at),
    SCMP_SYS(pidfd_open),
};

// Signals go only to the process itself (raise and abort use tgkill).
constexpr int SignalCalls[] = {SCMP_SYS(kill), SCMP_SYS(tkill), SCMP_SYS(tgkill)};

// The flags of open that write or create: each makes the call stop.
constexpr unsigned WritingFlags[] = {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND};

bool AddRules(scmp_filter_ctx filter) {
  for (const int call : StoppedCalls) {
    if (call < 0) continue;  // not a call of this architecture
    if (seccomp_rule_add(filter, SCMP_ACT_TRAP, call, 0) != 0) return false;
  }
  const auto self = static_cast<scmp_datum_t>(getpid());
  for (const int call : SignalCalls) {
    if (seccomp_rule_add(filter, SCMP_ACT_TRAP, call, 1, scmp_arg_cmp{0, SCMP_CMP_NE, self, 0}) !=
        0) {
      return false;
    }
  }
  for (const unsigned flag : WritingFlags) {
    if (seccomp_rule_add(filter, SCMP_ACT_TRAP, SCMP_SYS(open), 1,
                         scmp_arg_cmp{1, SCMP_CMP_MASKED_EQ, flag, flag}) != 0 ||
        seccomp_rule_add(filter, SCMP_ACT_TRAP, SCMP_SYS(openat), 1,
                         scmp_arg_cmp{2, SCMP_CMP_MASKED_EQ, flag, flag}) != 0) {
      return false;
    }
  }
  return true;
}

// The file system rights of each Landlock version, counting from 1: each version adds one
// (linking and renaming across folders, truncating, device ioctl).
uint64_t HandledRights(long version) {
  uint64_t rights = (1ULL << 13) - 1;  // executing, writing, reading, making and removing
  for (long v = 2; v <= std::min(version, 5L); ++v) rights |= 1ULL << (11 + v);
  return rights;
}

}  // namespace

// Lets the ruleset read below `folder`.
bool AddReadBeneath(int rules, const std::string& folder) {
  landlock_path_beneath_attr beneath = {};
  beneath.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
  beneath.parent_fd = open(folder.c_str(), O_PATH | O_CLOEXEC | O_DIRECTORY);
  const bool added =
      beneath.parent_fd >= 0 &&
      syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0;
  if (beneath.parent_fd >= 0) close(beneath.parent_fd);
  return added;
}

bool ReadOnlyBeneath(const std::vector<std::string>& folders) {
  const long version =
      syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (version < 1) return false;
  landlock_ruleset_attr ruleset = {};
  ruleset.handled_access_fs = HandledRights(version);
  const auto rules =
      static_cast<int>(syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
  if (rules < 0) return false;
  bool added = !folders.empty();
  for (const std::string& folder : folders) added = added && AddReadBeneath(rules, folder);
  const bool restricted = added && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                          syscall(SYS_landlock_restrict_self, rules, 0) == 0;
  close(rules);
  return restricted;
}

void DropCapabilities() {
  for (int capability = 0; prctl(PR_CAPBSET_READ, capability, 0, 0, 0) >= 0; ++capability) {
    prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
  }
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  syscall(SYS_capset, &header, none);
}

bool SandboxAvailable() {
  std::ifstream actions("/proc/sys/kernel/seccomp/actions_avail");
  std::string action;
  while (actions >> action) {
    if (action == "trap") return true;
  }
  return false;
}

bool EnterSandbox(int report, char stoppedTag) {
  reportFd = report;
  reportTag = stoppedTag;
  struct sigaction stopped = {};
  stopped.sa_sigaction = OnStoppedCall;
  stopped.sa_flags = SA_SIGINFO;
  sigemptyset(&stopped.sa_mask);
  if (sigaction(SIGSYS, &stopped, nullptr) != 0) return false;
  sigset_t sys;
  sigemptyset(&sys);
  sigaddset(&sys, SIGSYS);
  sigprocmask(SIG_UNBLOCK, &sys, nullptr);
  const scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (filter == nullptr) return false;
  const bool loaded = AddRules(filter) && seccomp_load(filter) == 0;
  seccomp_release(filter);
  return loaded;
}

std::string SystemCallName(int number) {
  char* name = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, number);
  if (name == nullptr) return "system call " + std::to_string(number);
  std::string text = name;
  std::free(name);
  return text;
}
