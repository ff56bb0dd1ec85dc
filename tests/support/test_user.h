// The user a test runs code as when it must not have root's privileges: "nobody", or else the
// first ordinary user of the system, when the tests run as root; the user running them
// otherwise.
#pragma once

#include <sys/types.h>

#include <optional>

struct TestUser {
  uid_t uid;
  gid_t gid;
};

// None when the tests run as root and no other user exists.
std::optional<TestUser> UnprivilegedUser();

// Takes the user's identity for the rest of the process (which must be a child made for it);
// false when the system refuses.
bool BecomeUser(const TestUser& user);
