/*
 * Makes two users who share a group, and runs test steps as them in child processes, since a
 * process that has given up the superuser's rights cannot take them back. RunAs runs one step and
 * returns its exit status. SteppedChild runs two, with a pipe each way: the child reports the
 * first result and then blocks until Continue sends a byte or Finish closes the pipe.
 */
#include "support/test_users.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace ravinelo::testing {
namespace {

constexpr const char* kVictim = "ravinelo-victim";
constexpr const char* kOther = "ravinelo-other";
constexpr const char* kShare = "ravinelo-share";

bool Found(const char* name, TestUser* user) {
  const passwd* entry = ::getpwnam(name);
  if (entry == nullptr) return false;
  *user = {name, entry->pw_uid, entry->pw_gid};
  return true;
}

// Runs a command of the system's user tools, quietly.
void Run(const std::string& command) {
  [[maybe_unused]] const int status =
      std::system((command + " >/dev/null 2>&1").c_str());
}

// Takes on `user` for good: groups first, while still allowed to.
void BecomeUser(const TestUser& user, gid_t extra_group) {
  const gid_t groups[] = {user.gid, extra_group};
  // The user goes last, as the other two calls need the superuser's rights. Setting the real,
  // effective and saved ids leaves none to switch back to.
  if (::setgroups(2, groups) != 0 ||
      ::setresgid(user.gid, user.gid, user.gid) != 0 ||
      ::setresuid(user.uid, user.uid, user.uid) != 0) {
    ::_exit(254);
  }
}

}  // namespace

TestUsers MakeTestUsers(std::string* why) {
  if (::geteuid() != 0) {
    *why = "only the superuser can make the test users and act as them";
    return {};
  }
  if (!std::filesystem::exists("/usr/sbin/useradd") ||
      !std::filesystem::exists("/usr/sbin/groupadd")) {
    *why = "useradd or groupadd is missing";
    return {};
  }
  // Tests that run at the same moment make them one after the other: the
  // user tools do not guard against two of them making the same user.
  const int lock = ::open("/run/lock/ravinelo-test-users",
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Waits for its turn. If the lock file cannot be opened, the work goes on without a lock.
  if (lock >= 0) ::flock(lock, LOCK_EX);
  if (::getgrnam(kShare) == nullptr) Run(std::string("groupadd ") + kShare);
  for (const char* name : {kVictim, kOther}) {
    // Users left by an earlier run are kept and used again.
    if (::getpwnam(name) == nullptr) {
      Run(std::string("useradd --no-create-home --user-group --shell "
                      "/usr/sbin/nologin --groups ") +
          kShare + " " + name);
    }
  }
  // Closing the file gives up the lock.
  if (lock >= 0) ::close(lock);
  TestUsers users;
  // Run drops the status of the tools, so success is judged by looking the group and users up
  // again.
  const group* share = ::getgrnam(kShare);
  if (share == nullptr || !Found(kVictim, &users.victim) ||
      !Found(kOther, &users.other)) {
    *why = "useradd could not make the test users";
    return {};
  }
  users.share = share->gr_gid;
  users.share_name = kShare;
  return users;
}

int RunAs(const TestUser& user, gid_t extra_group,
          const std::function<int()>& step) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    BecomeUser(user, extra_group);
    ::_exit(step() & 0xFF);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

SteppedChild::SteppedChild(const TestUser& user, gid_t extra_group,
                           const std::function<int()>& first,
                           const std::function<int()>& second) {
  int down[2], up[2];
  if (::pipe(down) != 0) return;
  if (::pipe(up) != 0) {
    ::close(down[0]);
    ::close(down[1]);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(down[1]);
    ::close(up[0]);
    BecomeUser(user, extra_group);
    // Only the low byte reaches the parent: 256 would arrive as 0.
    const unsigned char result = static_cast<unsigned char>(first());
    char go = 0;
    // The read returns 0 when the parent closes its end without a go byte, and the second step is
    // then skipped.
    if (::write(up[1], &result, 1) != 1 || ::read(down[0], &go, 1) != 1) {
      ::_exit(253);
    }
    ::_exit(second() & 0xFF);
  }
  ::close(down[0]);
  ::close(up[1]);
  to_child_ = down[1];
  from_child_ = up[0];
  unsigned char result = 0;
  // Blocks until the first step is done, so the caller can act between the two steps once the
  // constructor returns.
  if (pid_ > 0 && ::read(from_child_, &result, 1) == 1) first_result_ = result;
}

SteppedChild::~SteppedChild() { Finish(); }

void SteppedChild::Continue() {
  // Finish sets this to -1, so a later call does nothing.
  if (to_child_ < 0) return;
  const char go = 'g';
  [[maybe_unused]] const auto written = ::write(to_child_, &go, 1);
}

int SteppedChild::Finish() {
  if (pid_ <= 0) return -1;
  // Must come before waitpid: a child still waiting for its go byte would otherwise never end. A
  // byte already sent is still read, so the second step runs.
  if (to_child_ >= 0) ::close(to_child_);
  if (from_child_ >= 0) ::close(from_child_);
  to_child_ = from_child_ = -1;
  int status = 0;
  // Clearing pid_ makes a second call, such as the destructor's, return -1 instead of waiting
  // again.
  const pid_t pid = std::exchange(pid_, -1);
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace ravinelo::testing
