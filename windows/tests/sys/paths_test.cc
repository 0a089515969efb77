/*
 * Checks how paths are taken apart and put together, and where the user's folders lie and who may
 * use them. The path rules are plain text work tried from a table; the rest runs against real
 * folders, the process's environment and the access list that Windows reports. Names with Finnish
 * letters go through many of the tests, because the program holds UTF-8 while Windows is asked in
 * UTF-16. The last test checks that conversion by itself.
 */
#include "sys/paths.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <cerrno>
#include <string>

#include "sys/win32/text.h"
#include "windows/tests/scratch_folder.h"

namespace ravinelo {
namespace {

TEST(WindowsPathsTest, FolderAndNameByEitherSlashAndTheDrive) {
  // A root keeps its backslash, as "C:" alone would mean the current folder of that drive. For the
  // same reason "C:HORSES1.DAT" lies in "C:.", not in "C:\". The path beside keeps whichever slash
  // the original had.
  const struct {
    const char* path;
    const char* directory;
    const char* base;
    const char* beside;  // of "HORSES2.DAT"
  } cases[] = {
      {"HORSES1.DAT", ".", "HORSES1.DAT", "HORSES2.DAT"},
      {"races\\HORSES1.DAT", "races", "HORSES1.DAT", "races\\HORSES2.DAT"},
      {"races/HORSES1.DAT", "races", "HORSES1.DAT", "races/HORSES2.DAT"},
      {"C:\\Peli\\HORSES1.DAT", "C:\\Peli", "HORSES1.DAT",
       "C:\\Peli\\HORSES2.DAT"},
      {"C:\\HORSES1.DAT", "C:\\", "HORSES1.DAT", "C:\\HORSES2.DAT"},
      {"\\HORSES1.DAT", "\\", "HORSES1.DAT", "\\HORSES2.DAT"},
      {"C:HORSES1.DAT", "C:.", "HORSES1.DAT", "C:HORSES2.DAT"},
      {"C:\\Peli/ajot\\HORSES1.DAT", "C:\\Peli/ajot", "HORSES1.DAT",
       "C:\\Peli/ajot\\HORSES2.DAT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
    EXPECT_EQ(BaseNameOf(c.path), c.base) << c.path;
    EXPECT_EQ(PathBeside(c.path, "HORSES2.DAT"), c.beside) << c.path;
  }
}

TEST(WindowsPathsTest, FoldersAndTheProgramsOwnByUtf8Names) {
  const testing::ScratchFolder scratch;
  const std::string folder = scratch.Path("ravit-\xc3\xa4\xc3\xb6");
  // Made by a direct Windows call with the wide name, so DirectoryExists finds it only if it reads
  // its own argument as UTF-8.
  ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr));
  EXPECT_TRUE(DirectoryExists(folder));
  EXPECT_FALSE(DirectoryExists(folder + "\\missing"));
  RemoveDirectoryW(WideFromUtf8(folder).c_str());
  EXPECT_FALSE(DirectoryExists(folder));

  wchar_t own[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::string program = Utf8FromWide(std::wstring_view(own, length));
  // Folder, backslash and name must give the program's full path again, so the folder comes
  // without a backslash at its end.
  EXPECT_EQ(ExecutableDirectory() + "\\" + std::string(BaseNameOf(program)),
            program);
  EXPECT_TRUE(DirectoryExists(ExecutableDirectory()));
}

// The user folder: made with its missing parents, for the user alone.
TEST(WindowsPathsTest, PrivateFolderIsTheUsersAlone) {
  const testing::ScratchFolder scratch;
  const std::string top = scratch.Path("k\xc3\xa4ytt\xc3\xa4j\xc3\xa4");
  const std::string folder = top + "\\AppData\\Ravinelo";
  // Neither the top folder nor AppData exists yet, so this one call has three folders to make.
  ASSERT_TRUE(MakePrivateFolder(folder));
  EXPECT_TRUE(DirectoryExists(folder));
  errno = 0;
  // A folder that is already there is an error, EEXIST, so a caller can tell one it has made from
  // one it has found.
  EXPECT_FALSE(MakePrivateFolder(folder));
  EXPECT_EQ(errno, EEXIST);

  PSECURITY_DESCRIPTOR security = nullptr;
  PACL dacl = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(WideFromUtf8(folder).c_str(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  &dacl, nullptr, &security),
            ERROR_SUCCESS);
  // Full rights for the user and the system, and no one else. (Wine keeps
  // the rights but not the mark that they are not inherited, so that mark
  // is not checked.)
  ASSERT_NE(dacl, nullptr);
  // An ASSERT, because the loop below asks for entries 0 and 1.
  ASSERT_EQ(dacl->AceCount, 2);
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  unsigned char user[256];
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, sizeof user, &size));
  CloseHandle(token);
  const PSID user_sid = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
  unsigned char system[SECURITY_MAX_SID_SIZE];
  // Goes in as the room in the buffer and comes back as the length of the SID, so it has to be set
  // anew after its use above.
  size = sizeof system;
  ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &size));
  bool user_allowed = false;
  bool system_allowed = false;
  // The entries may come in either order, so the flags collect what is found. With exactly two
  // entries and both flags set, there is no place for anyone else.
  for (DWORD k = 0; k < 2; ++k) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, k, reinterpret_cast<void**>(&ace)));
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(ace->Mask & FILE_ALL_ACCESS, FILE_ALL_ACCESS);
    // An entry holds its SID in place, starting at SidStart, so the address of that field serves
    // as the SID.
    user_allowed |= EqualSid(&ace->SidStart, user_sid) != 0;
    system_allowed |= EqualSid(&ace->SidStart, system) != 0;
  }
  EXPECT_TRUE(user_allowed);
  EXPECT_TRUE(system_allowed);
  // dacl and the entries point into this memory, so it is freed after the last look at them.
  LocalFree(security);
}

TEST(WindowsPathsTest, UserFilesInTheProfilesFolders) {
  // Kept for the end of the test, which puts the variable back; an unset one becomes an empty
  // string, since a null pointer cannot start a wstring.
  const std::wstring data = _wgetenv(L"APPDATA") ? _wgetenv(L"APPDATA") : L"";
  const std::wstring state =
      _wgetenv(L"LOCALAPPDATA") ? _wgetenv(L"LOCALAPPDATA") : L"";
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(UserFilesFolder(UserFiles::kData),
            Utf8FromWide(data) + "\\Ravinelo");
  EXPECT_EQ(UserFilesFolder(UserFiles::kState),
            Utf8FromWide(state) + "\\Ravinelo");
  // Changes the variable for the running process. The next call must see it, so the folder cannot
  // be remembered from the calls above.
  _wputenv(L"APPDATA=C:\\K\u00e4ytt\u00e4j\u00e4");
  EXPECT_EQ(UserFilesFolder(UserFiles::kData),
            "C:\\K\xc3\xa4ytt\xc3\xa4j\xc3\xa4\\Ravinelo");
  // With nothing after the equals sign the C runtime removes the variable. The answer must then be
  // empty, not "\Ravinelo" at the root of the current drive.
  _wputenv(L"APPDATA=");
  EXPECT_EQ(UserFilesFolder(UserFiles::kData), "");
  _wputenv((L"APPDATA=" + data).c_str());
}

TEST(WindowsTextTest, Utf8AndUtf16BothWays) {
  EXPECT_EQ(WideFromUtf8("T\xc3\xa4hti \xe2\x99\xa5"), L"T\u00e4hti \u2665");
  EXPECT_EQ(Utf8FromWide(L"T\u00e4hti \u2665"), "T\xc3\xa4hti \xe2\x99\xa5");
  // The literal is in two parts because "\xffb" would be read as one hexadecimal escape. The byte
  // 0xff cannot occur in UTF-8; it becomes U+FFFD and the text after it is kept.
  EXPECT_EQ(WideFromUtf8("a\xff"
                         "b"),
            L"a\ufffdb");
  EXPECT_EQ(WideFromUtf8(""), L"");
}

}  // namespace
}  // namespace ravinelo
