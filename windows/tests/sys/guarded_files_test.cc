// The pieces of a careful save on Windows, each on real files.
#include "sys/guarded_files.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "sys/folder_files.h"
#include "sys/locks.h"
#include "sys/paths.h"
#include "sys/process.h"
#include "sys/win32/handles.h"
#include "sys/win32/text.h"
#include "windows/tests/scratch_folder.h"

namespace ravinelo {
namespace {

// Gives each test a fresh scratch folder, already open as folder_, with helpers to write, read and
// list its files by plain means. The functions under test take the open folder and a bare name,
// the helpers Write and Read a name that they make into a path.
class WindowsGuardedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = OpenFolder(scratch_.Path(""));
    // A failed ASSERT in SetUp keeps the test's body from running, so the tests can use folder_
    // without checking it.
    ASSERT_TRUE(folder_.valid());
  }

  // Makes the file or empties an old one, and has closed it on return, so that its unshared handle
  // does not stand in the way of the test. CREATE_ALWAYS with the normal attribute is refused over
  // a hidden file, so a test writes first and hides afterwards.
  void Write(const std::string& name, const std::string& bytes) {
    const HANDLE file =
        CreateFileW(WideFromUtf8(scratch_.Path(name)).c_str(), GENERIC_WRITE, 0,
                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                          &written, nullptr));
    CloseHandle(file);
  }

  // Opens the file anew by its path, and so sees what stands under the name now, not what a
  // descriptor of the test may still hold. A read error ends the loop as the end of the file does;
  // it shows up as content that is too short.
  std::string Read(const std::string& name) {
    const Descriptor file = OpenForReading(scratch_.Path(name));
    EXPECT_TRUE(file.valid()) << name;
    std::string bytes;
    char block[256];
    long n = 0;
    while (file.valid() &&
           (n = ReadSome(file.get(), block, sizeof block)) > 0) {
      bytes.append(block, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    ForEachEntryIn(folder_.get(),
                   [&](std::string_view name) { names.emplace_back(name); });
    // The order of a folder's entries is not one to rely on. Sorted by bytes, "." and ".." come
    // before the capital letters of the tests' names.
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::ScratchFolder scratch_;
  // Declared after scratch_ and so destroyed before it: the folder's handle is closed by the time
  // scratch_ goes.
  Descriptor folder_;
};

TEST_F(WindowsGuardedFilesTest, TemporaryFilesAreNewAndUnguessable) {
  std::string first;
  std::string second;
  const Descriptor a =
      CreateUniqueFile(folder_.get(), "HORSES1.", ".TMP", &first);
  const Descriptor b =
      CreateUniqueFile(folder_.get(), "HORSES1.", ".TMP", &second);
  ASSERT_TRUE(a.valid());
  ASSERT_TRUE(b.valid());
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.starts_with("HORSES1.") && first.ends_with(".TMP"));
  // 8 characters of prefix, 12 that vary and 4 of suffix make 24.
  EXPECT_EQ(first.size(), std::string("HORSES1.").size() + 12 + 4);
  // Open to read and write, and renamed while open.
  ASSERT_TRUE(ReplaceContent(a.get(), "\"uusi\"\r\n"));
  // The content goes to the disk before the file takes its final name, the order a save needs:
  // otherwise a crash could leave the new name on content that was not yet written.
  ASSERT_TRUE(SyncToDisk(a.get()));
  ASSERT_TRUE(RenameInFolder(folder_.get(), first, "HORSES1.DAT"));
  // The descriptor a is still open here, so its way of opening must let a second reader in.
  EXPECT_EQ(Read("HORSES1.DAT"), "\"uusi\"\r\n");
}

TEST_F(WindowsGuardedFilesTest, RenamesReplaceOrRefuseAndRemovalsRemove) {
  Write("HORSES1.DAT", "vanha");
  Write("NEW.TMP", "uusi");
  Write("OTHER.TMP", "toinen");
  errno = 0;
  EXPECT_FALSE(
      RenameWithoutReplacing(folder_.get(), "OTHER.TMP", "HORSES1.DAT"));
  EXPECT_EQ(errno, EEXIST);
  // The refusal must leave the target's content alone. That the source survived too is seen below,
  // where OTHER.TMP is renamed to a free name.
  EXPECT_EQ(Read("HORSES1.DAT"), "vanha");
  ASSERT_TRUE(RenameInFolder(folder_.get(), "NEW.TMP", "HORSES1.DAT"));
  EXPECT_EQ(Read("HORSES1.DAT"), "uusi");
  ASSERT_TRUE(RenameWithoutReplacing(folder_.get(), "OTHER.TMP", "KEPT.DAT"));
  ASSERT_TRUE(RemoveFromFolder(folder_.get(), "HORSES1.DAT"));
  const std::vector<std::string> expected = {".", "..", "KEPT.DAT"};
  EXPECT_EQ(Names(), expected);
  std::vector<std::string> by_path;
  // The walk by path must give the same names as the walk through the open folder, the two dot
  // entries included.
  ASSERT_TRUE(ForEachEntry(scratch_.Path(""), [&](std::string_view name) {
    by_path.emplace_back(name);
  }));
  std::sort(by_path.begin(), by_path.end());
  EXPECT_EQ(by_path, expected);
  errno = 0;
  // The same name a second time: a file already gone is a failure with ENOENT, not a silent
  // success.
  EXPECT_FALSE(RemoveFromFolder(folder_.get(), "HORSES1.DAT"));
  EXPECT_EQ(errno, ENOENT);
}

// The save replaces the file it has open (it read the old names from it).
TEST_F(WindowsGuardedFilesTest, RenameReplacesAFileThatIsOpen) {
  Write("HORSES1.DAT", "vanha");
  Write("NEW.TMP", "uusi");
  GuardedFile old =
      OpenGuarded(scratch_.Path("HORSES1.DAT"), OpenTo::kReadAndWrite);
  ASSERT_TRUE(old.file.valid()) << old.error;
  // The target is open in old while it is replaced, which Windows allows only if that handle
  // shares deletion. OpenGuarded must therefore ask for that sharing.
  ASSERT_TRUE(RenameInFolder(folder_.get(), "NEW.TMP", "HORSES1.DAT")) << errno;
  EXPECT_EQ(Read("HORSES1.DAT"), "uusi");
  // The old file is still there for its reader.
  char bytes[8];
  ASSERT_EQ(ReadSome(old.file.get(), bytes, sizeof bytes), 5);
  EXPECT_EQ(std::string(bytes, 5), "vanha");
  old.file.Close();
  // And gone once closed, with no other name left behind.
  const std::vector<std::string> expected = {".", "..", "HORSES1.DAT"};
  EXPECT_EQ(Names(), expected);
}

TEST_F(WindowsGuardedFilesTest, ContentCopiedAndReplacedFromTheStart) {
  Write("HORSES1.DAT", "0123456789");
  // Longer than the new content on purpose. Were the file not cut to length, 15 of its 25 bytes
  // would be left behind the ten copied ones.
  Write("COPY.DAT", "a much longer old content");
  GuardedFile from = OpenGuarded(scratch_.Path("HORSES1.DAT"), OpenTo::kRead);
  ASSERT_TRUE(from.file.valid()) << from.error;
  EXPECT_EQ(from.name, "HORSES1.DAT");
  char skip[3];
  // Moves the position to 3, so a copy that began where the descriptor stands would give
  // "3456789".
  ASSERT_EQ(ReadSome(from.file.get(), skip, 3), 3);
  const Descriptor to =
      OpenInFolder(folder_.get(), "COPY.DAT", OpenTo::kReadAndWrite);
  ASSERT_TRUE(to.valid());
  ASSERT_TRUE(CopyContent(from.file.get(), to.get()));
  EXPECT_EQ(Read("COPY.DAT"), "0123456789");
  // The copy has already written through this descriptor; the replacement must start at 0 again
  // and cut the file down from 10 bytes to 3.
  ASSERT_TRUE(ReplaceContent(to.get(), "abc"));
  EXPECT_EQ(Read("COPY.DAT"), "abc");
}

TEST_F(WindowsGuardedFilesTest, ContentReadWholeAndReplacedWithAnEndMark) {
  Write("HORSES1.DAT", "0123456789");
  const Descriptor file =
      OpenInFolder(folder_.get(), "HORSES1.DAT", OpenTo::kReadAndWrite);
  ASSERT_TRUE(file.valid());
  std::string bytes;
  // The limit is inclusive: 10 bytes pass under a limit of 10, and under 9 the read is refused
  // with EFBIG rather than cut short.
  ASSERT_TRUE(ReadContent(file.get(), 10, &bytes));
  EXPECT_EQ(bytes, "0123456789");
  errno = 0;
  EXPECT_FALSE(ReadContent(file.get(), 9, &bytes));
  EXPECT_EQ(errno, EFBIG);
  // Tried once shrinking, from 10 bytes to 3, and once growing, from 3 to 6. In both cases the
  // finished file is exactly the new content, with no mark left in it.
  ASSERT_TRUE(ReplaceContentEndMarked(file.get(), "abc", '\x1a'));
  EXPECT_EQ(Read("HORSES1.DAT"), "abc");
  ASSERT_TRUE(ReplaceContentEndMarked(file.get(), "abcdef", '\x1a'));
  EXPECT_EQ(Read("HORSES1.DAT"), "abcdef");
  // A file open to read only reaches the disk too (a copy made by name is
  // synced so).
  const Descriptor reader = OpenForReading(scratch_.Path("HORSES1.DAT"));
  ASSERT_TRUE(reader.valid());
  // FlushFileBuffers wants a handle with write access, which a descriptor opened for reading
  // lacks, so this case needs a check of its own.
  EXPECT_TRUE(SyncToDisk(reader.get())) << errno;
  EXPECT_TRUE(SyncToDisk(folder_.get())) << errno;
}

TEST_F(WindowsGuardedFilesTest, FolderPathsOfTheUsersOwnAreTrusted) {
  ForeignLink link;
  EXPECT_TRUE(FolderPathTrusted(scratch_.Path(""), &link));
  // Folders that are not made yet do not spoil the answer, so a caller can ask before making them.
  EXPECT_TRUE(FolderPathTrusted(scratch_.Path("not\\made\\yet"), &link));
}

TEST_F(WindowsGuardedFilesTest, MissingFolderOrFileTellsEnoent) {
  GuardedFile missing_folder =
      OpenGuarded(scratch_.Path("ei\\HORSES1.DAT"), OpenTo::kRead);
  // The error is ENOENT in both cases. What tells them apart is the folder's descriptor: invalid
  // when the folder is missing, valid when just the file is.
  EXPECT_FALSE(missing_folder.folder.valid());
  EXPECT_EQ(missing_folder.error, ENOENT);
  GuardedFile missing_file =
      OpenGuarded(scratch_.Path("HORSES1.DAT"), OpenTo::kRead);
  EXPECT_TRUE(missing_file.folder.valid());
  EXPECT_FALSE(missing_file.file.valid());
  EXPECT_EQ(missing_file.error, ENOENT);
}

// Another program's open without sharing is waited for 2 seconds, then
// "Permission denied"; one let go meanwhile is no refusal.
TEST_F(WindowsGuardedFilesTest, AnotherProgramsOpenWithoutSharingIsWaitedFor) {
  Write("HORSES1.DAT", "x");
  // A share mode of 0 makes Windows refuse other opens of the file with a sharing violation, the
  // code that maps to EACCES.
  const auto hold = [&] {
    return CreateFileW(WideFromUtf8(scratch_.Path("HORSES1.DAT")).c_str(),
                       GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE holder = hold();
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  ULONGLONG start = GetTickCount64();
  GuardedFile refused =
      OpenGuarded(scratch_.Path("HORSES1.DAT"), OpenTo::kReadAndWrite);
  EXPECT_FALSE(refused.file.valid());
  EXPECT_EQ(refused.error, EACCES);  // "Permission denied"
  // The bound is a little under the 2 seconds because the tick count moves in steps of some 10 to
  // 16 milliseconds. The upper bound leaves room for a slow machine.
  EXPECT_GE(GetTickCount64() - start, 1900u);
  EXPECT_LT(GetTickCount64() - start, 5000u);
  CloseHandle(holder);

  holder = hold();
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // The handle is captured by value, and from here the thread is the one to close it. Its 300
  // milliseconds lie well inside the 2 seconds of waiting.
  std::thread let_go([holder] {
    ::Sleep(300);
    CloseHandle(holder);
  });
  start = GetTickCount64();
  GuardedFile opened = OpenGuarded(scratch_.Path("HORSES1.DAT"), OpenTo::kRead);
  // A std::thread destroyed while still joinable ends the whole program, so it is joined before
  // anything else is done.
  let_go.join();
  EXPECT_TRUE(opened.file.valid()) << opened.error;
  // Less than the full wait: the open must try again along the way, not just once when the time is
  // up.
  EXPECT_LT(GetTickCount64() - start, 1900u);
}

TEST_F(WindowsGuardedFilesTest, LocksOfAnotherHandleAreSeen) {
  Write("HORSES1.DAT", "x");
  const Descriptor ours =
      OpenInFolder(folder_.get(), "HORSES1.DAT", OpenTo::kReadAndWrite);
  ASSERT_TRUE(ours.valid());
  // No one holds a lock yet, so the answer must be no, even though the test itself has the file
  // open.
  EXPECT_FALSE(LockedByAnotherProgram(ours.get(), true));
  {
    const Descriptor other =
        OpenInFolder(folder_.get(), "HORSES1.DAT", OpenTo::kReadAndWrite);
    // Windows ties a file lock to the handle that took it, not to the process, so a second
    // descriptor of the same process can play the other program.
    ASSERT_TRUE(LockWhileOpen(other.get()));
    EXPECT_TRUE(LockedByAnotherProgram(ours.get(), false));
    EXPECT_TRUE(LockedByAnotherProgram(ours.get(), true));
    EXPECT_FALSE(LockWhileOpen(ours.get()));
  }
  // Closed, the lock is gone; the look left none of its own behind.
  EXPECT_FALSE(LockedByAnotherProgram(ours.get(), true));
  // A lock left on the file by the looks above or by the refused attempt would show here or in the
  // line before.
  EXPECT_TRUE(LockWhileOpen(ours.get()));
}

TEST_F(WindowsGuardedFilesTest, ReadOnlyAttributeByTheWriteBits) {
  Write("HORSES1.DAT", "x");
  const Descriptor file =
      OpenInFolder(folder_.get(), "HORSES1.DAT", OpenTo::kReadAndWrite);
  ASSERT_TRUE(file.valid());
  // 0444 has no write bit, which Windows can express just as the read-only attribute. The
  // permissions of a new file bring write bits back and must clear it.
  ASSERT_TRUE(SetPermissions(file.get(), 0444));
  EXPECT_NE(
      GetFileAttributesW(WideFromUtf8(scratch_.Path("HORSES1.DAT")).c_str()) &
          FILE_ATTRIBUTE_READONLY,
      0u);
  ASSERT_TRUE(SetPermissions(file.get(), NewFilePermissions()));
  EXPECT_EQ(
      GetFileAttributesW(WideFromUtf8(scratch_.Path("HORSES1.DAT")).c_str()) &
          FILE_ATTRIBUTE_READONLY,
      0u);
}

TEST_F(WindowsGuardedFilesTest, LeftoversOfEndedProcessesAreRemoved) {
  Write("HORSES1.A.TMP", "x");
  Write("HORSES1.B.TMP", "y");
  // This process lives: its file stays. A process id that no process has
  // is one that has ended.
  RemoveIfAbandoned(folder_.get(), "HORSES1.A.TMP", CurrentProcessId());
  constexpr ProcessId kEnded = 0x7FFFFFF0;
  {
    // Locked by a live holder: it stays too.
    const Descriptor holder =
        OpenInFolder(folder_.get(), "HORSES1.B.TMP", OpenTo::kReadAndWrite);
    ASSERT_TRUE(LockWhileOpen(holder.get()));
    // The id says the owner has ended, but the lock says the file is in use, and the lock must
    // win. TakeAbandoned has to refuse for the same reason, with an invalid descriptor.
    RemoveIfAbandoned(folder_.get(), "HORSES1.B.TMP", kEnded);
    EXPECT_FALSE(TakeAbandoned(folder_.get(), "HORSES1.B.TMP", kEnded).valid());
  }
  // The same call as above now succeeds, as the holder was closed with its block and its lock went
  // with it.
  const Descriptor taken =
      TakeAbandoned(folder_.get(), "HORSES1.B.TMP", kEnded);
  ASSERT_TRUE(taken.valid());
  char byte = 0;
  // The taken file comes open for reading at its first byte, and it is not removed: the listing
  // below still has it.
  EXPECT_EQ(ReadSome(taken.get(), &byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  // This file was kept a moment ago; nothing but the process id is different, and now it goes.
  RemoveIfAbandoned(folder_.get(), "HORSES1.A.TMP", kEnded);
  const std::vector<std::string> expected = {".", "..", "HORSES1.B.TMP"};
  EXPECT_EQ(Names(), expected);
}

TEST_F(WindowsGuardedFilesTest, UniqueFoldersAreNew) {
  const std::string a = MakeUniqueFolder(scratch_.Path(""), "ravinelo-");
  // The same arguments as before, so the part added after the prefix is what must differ.
  const std::string b = MakeUniqueFolder(scratch_.Path(""), "ravinelo-");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  EXPECT_TRUE(DirectoryExists(a));
  EXPECT_TRUE(std::string(BaseNameOf(a)).starts_with("ravinelo-"));
}

// The rights and attributes of the file a save replaces are the new
// file's: a list of the user's own (protected from the folder's) and the
// hidden attribute stay, where a rename alone would give the folder's.
TEST_F(WindowsGuardedFilesTest, RenameKeepsTheReplacedFilesRightsAndHidden) {
  Write("HORSES1.DAT", "vanha");
  Write("NEW.TMP", "uusi");
  const std::wstring old_path = WideFromUtf8(scratch_.Path("HORSES1.DAT"));
  ASSERT_TRUE(SetFileAttributesW(old_path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  // The user alone.
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  // GetTokenInformation puts a TOKEN_USER at the front and the SID behind it in the same buffer,
  // with a pointer from one to the other. The buffer must therefore live until the access list is
  // built. The largest SID has 68 bytes, so 256 are plenty.
  std::vector<unsigned char> user(256);
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(),
                                  static_cast<DWORD>(user.size()), &size));
  CloseHandle(token);
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = GENERIC_ALL;
  access.grfAccessMode = SET_ACCESS;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.ptstrName =
      static_cast<LPWSTR>(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
  PACL own = nullptr;
  // No old list is passed in, so the new one holds the user's entry and nothing else.
  ASSERT_EQ(SetEntriesInAclW(1, &access, nullptr, &own), ERROR_SUCCESS);
  // SetNamedSecurityInfoW takes a pointer to writable text, hence the copy.
  std::wstring path = old_path;
  ASSERT_EQ(SetNamedSecurityInfoW(
                path.data(), SE_FILE_OBJECT,
                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                nullptr, nullptr, own, nullptr),
            ERROR_SUCCESS);
  LocalFree(own);
  // The rights as the file has them now, to compare with the new file's.
  const auto rights = [&] {
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    std::wstring at = old_path;
    EXPECT_EQ(GetNamedSecurityInfoW(at.data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &acl, nullptr, &security),
              ERROR_SUCCESS);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(security, &control, &revision);
    // acl points into the memory of security, so its bytes are copied before that is freed.
    std::string bytes(reinterpret_cast<const char*>(acl),
                      acl == nullptr ? 0 : acl->AclSize);
    bytes += (control & SE_DACL_PROTECTED) != 0 ? "protected" : "";
    LocalFree(security);
    return bytes;
  };
  // Must be taken before the rename, for afterwards the path leads to the new file.
  const std::string before = rights();

  ASSERT_TRUE(RenameInFolder(folder_.get(), "NEW.TMP", "HORSES1.DAT")) << errno;
  EXPECT_EQ(Read("HORSES1.DAT"), "uusi");
  EXPECT_NE(GetFileAttributesW(old_path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(rights(), before);
  // And a visible file stays visible, whatever the new file was.
  Write("HORSES2.DAT", "vanha");
  Write("NEW2.TMP", "uusi");
  // The opposite case: the new file is hidden and the replaced one is not. Copying just a set
  // attribute would pass the check above and fail this one.
  ASSERT_TRUE(SetFileAttributesW(
      WideFromUtf8(scratch_.Path("NEW2.TMP")).c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(RenameInFolder(folder_.get(), "NEW2.TMP", "HORSES2.DAT"));
  EXPECT_EQ(
      GetFileAttributesW(WideFromUtf8(scratch_.Path("HORSES2.DAT")).c_str()) &
          FILE_ATTRIBUTE_HIDDEN,
      0u);
  // A file without a stream beside its data is saved by a rename.
  const Descriptor saved = OpenForReading(scratch_.Path("HORSES1.DAT"));
  ASSERT_TRUE(saved.valid());
  EXPECT_FALSE(HasExtendedAttributes(saved.get()));
}

}  // namespace
}  // namespace ravinelo
