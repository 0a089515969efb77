#include "sys/paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "sys/win32/text.h"

namespace ravinelo {
namespace {

TEST(WindowsPathsTest, FolderAndNameByEitherSlashAndTheDrive) {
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
  const std::string folder = "ravit-\xc3\xa4\xc3\xb6";  // ravit-äö
  ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr) ||
              GetLastError() == ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(DirectoryExists(folder));
  EXPECT_FALSE(DirectoryExists(folder + "\\missing"));
  RemoveDirectoryW(WideFromUtf8(folder).c_str());
  EXPECT_FALSE(DirectoryExists(folder));

  wchar_t own[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::string program = Utf8FromWide(std::wstring_view(own, length));
  EXPECT_EQ(ExecutableDirectory() + "\\" + std::string(BaseNameOf(program)),
            program);
  EXPECT_TRUE(DirectoryExists(ExecutableDirectory()));
}

TEST(WindowsTextTest, Utf8AndUtf16BothWays) {
  EXPECT_EQ(WideFromUtf8("T\xc3\xa4hti \xe2\x99\xa5"), L"T\u00e4hti \u2665");
  EXPECT_EQ(Utf8FromWide(L"T\u00e4hti \u2665"), "T\xc3\xa4hti \xe2\x99\xa5");
  EXPECT_EQ(WideFromUtf8("a\xff"
                         "b"),
            L"a\ufffdb");
  EXPECT_EQ(WideFromUtf8(""), L"");
}

}  // namespace
}  // namespace ravinelo
