// Two real users for tests of folders that several users share: "victim"
// and "other", both members of the group "share" besides their own groups.
// Made with groupadd and useradd the first time a test asks for them (they
// stay, for the next run); only the superuser can make them and act as
// them. Each step of a test runs as one of them in a child process.
#ifndef RAVINELO_TESTS_SUPPORT_TEST_USERS_H_
#define RAVINELO_TESTS_SUPPORT_TEST_USERS_H_

#include <sys/types.h>

#include <functional>
#include <string>

namespace ravinelo::testing {

struct TestUser {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;  // the user's own group
};

struct TestUsers {
  TestUser victim;
  TestUser other;
  gid_t share = 0;  // the group both belong to
  std::string share_name;
};

// The test users, made where they are missing. On failure, `*why` says why
// they cannot be had (not the superuser, no useradd) and the result is
// empty.
TestUsers MakeTestUsers(std::string* why);

// Runs `step` in a child process as `user` (its own group and `extra_group`
// as its groups), in the current directory; the step's result (0 to 255),
// or -1 when the child did not end normally.
int RunAs(const TestUser& user, gid_t extra_group,
          const std::function<int()>& step);

// A child process running as `user` that runs `first`, then waits until
// Continue() before it runs `second`; Finish() gives the result of
// `second` (0 to 255), or -1.
class SteppedChild {
 public:
  SteppedChild(const TestUser& user, gid_t extra_group,
               const std::function<int()>& first,
               const std::function<int()>& second);
  ~SteppedChild();
  SteppedChild(const SteppedChild&) = delete;
  SteppedChild& operator=(const SteppedChild&) = delete;

  // The result of `first`, once it has run (-1 when the child ended).
  int first_result() const { return first_result_; }
  void Continue();
  int Finish();

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  int first_result_ = -1;
};

}  // namespace ravinelo::testing

#endif  // RAVINELO_TESTS_SUPPORT_TEST_USERS_H_
