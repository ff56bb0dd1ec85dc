/*
 * Chooses an account without root's privileges and moves the process over to it.
 */
#include "tests/support/test_user.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

std::optional<TestUser> FirstOrdinaryUser() {
  std::optional<TestUser> found;
  setpwent();
  // Takes the first entry in the database's own order whose user id is not 0.
  while (const passwd* entry = getpwent()) {
    if (entry->pw_uid != 0) {
      found = TestUser{entry->pw_uid, entry->pw_gid};
      break;
    }
  }
  endpwent();
  return found;
}

}  // namespace

std::optional<TestUser> UnprivilegedUser() {
  if (getuid() != 0) return TestUser{getuid(), getgid()};
  if (const passwd* nobody = getpwnam("nobody")) return TestUser{nobody->pw_uid, nobody->pw_gid};
  return FirstOrdinaryUser();
}

bool BecomeUser(const TestUser& user) {
  if (getuid() == user.uid) return true;
  // The user id goes last: without root the groups could no longer be changed.
  return setgroups(0, nullptr) == 0 && setgid(user.gid) == 0 && setuid(user.uid) == 0;
}
