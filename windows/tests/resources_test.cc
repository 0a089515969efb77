// The resources every Windows program carries: the manifest's UTF-8 code
// page, which makes the narrow file names and argv UTF-8, and the version.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "windows/tests/scratch_folder.h"

namespace ravinelo {
namespace {

TEST(WindowsResources, ManifestMakesTheCodePageUtf8) {
  EXPECT_EQ(GetACP(), CP_UTF8);
  // A narrow name is taken as UTF-8: the file made through it is the one
  // the wide name finds.
  const testing::ScratchFolder scratch;
  const std::string narrow = scratch.Path("k\xc3\xa4rryt-\xc3\xb6.txt");
  std::FILE* file = std::fopen(narrow.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  const std::string folder = scratch.Path("");
  const std::wstring wide =
      std::filesystem::path(std::u8string(folder.begin(), folder.end()))
          .wstring() +
      L"k\u00e4rryt-\u00f6.txt";
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(WindowsResources, IconInTheSizesWindowsShows) {
  // RT_GROUP_ICON (14).
  const HRSRC group =
      FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
  ASSERT_NE(group, nullptr);
  // The group's directory: a header of three words, then one 14-byte entry
  // for each image, its width first (0 for 256).
  const auto* directory = static_cast<const unsigned char*>(
      LockResource(LoadResource(nullptr, group)));
  ASSERT_NE(directory, nullptr);
  const int count = directory[4] | (directory[5] << 8);
  ASSERT_EQ(count, 4);
  std::vector<int> widths;
  for (int k = 0; k < count; ++k) {
    const int width = directory[6 + 14 * k];
    widths.push_back(width == 0 ? 256 : width);
  }
  EXPECT_EQ(widths, (std::vector<int>{16, 32, 48, 256}));
}

TEST(WindowsResources, VersionIsTheProgramsOwn) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\",
                             reinterpret_cast<void**>(&fixed), &length));
  // "1.02" is the file version 1.2.
  const std::string version = RAVINELO_VERSION;
  const size_t dot = version.find('.');
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), std::stoi(version.substr(0, dot)));
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), std::stoi(version.substr(dot + 1)));
  wchar_t* text = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(),
                             L"\\StringFileInfo\\040904B0\\ProductVersion",
                             reinterpret_cast<void**>(&text), &length));
  EXPECT_EQ(std::wstring(text), std::wstring(version.begin(), version.end()));
}

}  // namespace
}  // namespace ravinelo
