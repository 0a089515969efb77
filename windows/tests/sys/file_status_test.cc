/*
 * Checks on real files what a file's status tells and how descriptors read. The status is asked by
 * name, through a descriptor and through an open folder, and the answers must agree on the file's
 * identity. Times, the read-only attribute, errno for a missing file, the shared read position and
 * the end of a pipe follow. The tests set files up with plain Windows calls, so that the functions
 * tried are not checked against themselves.
 */
#include "sys/file_status.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "sys/descriptor.h"
#include "sys/win32/handles.h"
#include "sys/win32/text.h"
#include "windows/tests/scratch_folder.h"

namespace ravinelo {
namespace {

// An ASSERT failing in here ends this helper but not the test that called it, which goes on with
// the failure recorded.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
  const HANDLE file =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                        &written, nullptr));
  CloseHandle(file);
}

// A function that returns a value cannot use ASSERT, so a failed look is recorded and the status
// is returned as it stands.
FileStatus StatusOfPath(const std::string& path) {
  FileStatus status;
  EXPECT_TRUE(StatusOfName(path, &status)) << path;
  return status;
}

class WindowsFileStatusTest : public ::testing::Test {
 protected:
  testing::ScratchFolder scratch_;
  // Must stay below scratch_: members are initialised in the order of declaration, and this one
  // asks scratch_ for its path.
  const std::string file_ = scratch_.Path("HORSES1.DAT");
};

TEST_F(WindowsFileStatusTest, IdentityIsTheVolumeAndTheFilesIndex) {
  WriteFileBytes(file_, "\"Vauhti-Veikko\"\r\n");
  const FileStatus by_name = StatusOfPath(file_);
  EXPECT_EQ(by_name.kind, FileKind::kRegular);
  // Two quotes, 13 characters of name, then CR and LF: 2 + 13 + 2 = 17.
  EXPECT_EQ(by_name.identity.size, 17);
  EXPECT_EQ(by_name.links, 1u);
  EXPECT_NE(by_name.identity.inode, 0u);

  // The same file through a descriptor, and through its folder.
  Descriptor open = OpenForReading(file_);
  ASSERT_TRUE(open.valid());
  FileStatus by_descriptor;
  ASSERT_TRUE(StatusOf(open.get(), &by_descriptor));
  EXPECT_EQ(by_descriptor.identity, by_name.identity);
  // Closed so that the test holds no handle on the file itself when MoveFileExW replaces it
  // further down.
  open.Close();
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
  const HANDLE folder_handle =
      CreateFileW(WideFromUtf8(scratch_.Path("")).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder_handle, INVALID_HANDLE_VALUE);
  const Descriptor folder(DescriptorFor(folder_handle, false));
  FileStatus in_folder;
  ASSERT_TRUE(StatusIn(folder.get(), "HORSES1.DAT", &in_folder));
  EXPECT_EQ(in_folder.identity, by_name.identity);
  FileStatus of_folder;
  ASSERT_TRUE(StatusOf(folder.get(), &of_folder));
  EXPECT_EQ(of_folder.kind, FileKind::kFolder);

  // Another program's save puts another file in its place: another index.
  const std::string other = scratch_.Path("HORSES1.TMP");
  WriteFileBytes(other, "\"Vauhti-Veikko\"\r\n");
  ASSERT_TRUE(MoveFileExW(WideFromUtf8(other).c_str(),
                          WideFromUtf8(file_).c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  // The new file has the same bytes and size as the old one. Both existed at once before the move,
  // so their indexes had to differ.
  EXPECT_NE(StatusOfPath(file_).identity.inode, by_name.identity.inode);

  // A second name of the same file.
  ASSERT_TRUE(CreateHardLinkW(WideFromUtf8(scratch_.Path("COPY.DAT")).c_str(),
                              WideFromUtf8(file_).c_str(), nullptr));
  EXPECT_EQ(StatusOfPath(file_).links, 2u);
}

TEST_F(WindowsFileStatusTest, TimesSinceNineteenSeventy) {
  WriteFileBytes(file_, "x");
  const HANDLE file =
      CreateFileW(WideFromUtf8(file_).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // 2 January 1970, 00:00:00.5, in 100-nanosecond steps since 1601.
  const ULONGLONG steps =
      116444736000000000ULL + 86400ULL * 10000000ULL + 5000000ULL;
  // A FILETIME is two halves, the low one first; the cast keeps the low 32 bits and the shift
  // brings down the high ones.
  const FILETIME time{static_cast<DWORD>(steps),
                      static_cast<DWORD>(steps >> 32)};
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  // This handle shares nothing, so it is closed before the file is looked at by name.
  CloseHandle(file);
  // Beyond 1970 there are 864005000000 steps. Divided by 10000000 they give 86400 seconds, and the
  // 5000000 left over, at 100 nanoseconds a step, give 500000000.
  const FileTime modified = StatusOfPath(file_).identity.modified;
  EXPECT_EQ(modified.seconds, 86400);
  EXPECT_EQ(modified.nanoseconds, 500000000);
}

TEST_F(WindowsFileStatusTest, ReadOnlyAttributeIsNoWriteBits) {
  WriteFileBytes(file_, "x");
  EXPECT_EQ(StatusOfPath(file_).permissions & kAnyWrite, kAnyWrite);
  ASSERT_TRUE(
      SetFileAttributesW(WideFromUtf8(file_).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(StatusOfPath(file_).permissions & kAnyWrite, 0u);
  // Windows refuses to delete a read-only file, so the attribute is taken off before the test
  // ends.
  SetFileAttributesW(WideFromUtf8(file_).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFileStatusTest, MissingFileTellsEnoent) {
  FileStatus status;
  errno = 0;
  EXPECT_FALSE(StatusOfName(scratch_.Path("HORSES9.DAT"), &status));
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_FALSE(OpenForReading(scratch_.Path("HORSES9.DAT")).valid());
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(WindowsFileStatusTest, ReadsFromTheStartShareThePosition) {
  WriteFileBytes(file_, "abcdef");
  const Descriptor open = OpenForReading(file_);
  ASSERT_TRUE(open.valid());
  char bytes[8] = {};
  ASSERT_EQ(ReadSome(open.get(), bytes, 2), 2);
  // The position stands at 2 here. ReadFromStart must take it back to 0, so that the next three
  // bytes are "abc" and not "cde".
  const Descriptor again = ReadFromStart(open.get());
  ASSERT_TRUE(again.valid());
  ASSERT_EQ(ReadSome(again.get(), bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 3), "abc");
  // One open file, one position.
  ASSERT_EQ(ReadSome(open.get(), bytes, 8), 3);
  EXPECT_EQ(std::string(bytes, 3), "def");
  EXPECT_EQ(ReadSome(open.get(), bytes, 8), 0);
}

TEST_F(WindowsFileStatusTest, APipeWhoseWriterHasGoneEnds) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(write_end, "ab", 2, &written, nullptr));
  // The write end must be closed before the reads: while a writer is left, reading an empty pipe
  // waits instead of ending.
  CloseHandle(write_end);
  const Descriptor pipe(DescriptorFor(read_end, false));
  FileStatus status;
  ASSERT_TRUE(StatusOf(pipe.get(), &status));
  EXPECT_EQ(status.kind, FileKind::kOther);
  char bytes[4];
  EXPECT_EQ(ReadSome(pipe.get(), bytes, 4), 2);
  // The two bytes were still delivered after the writer closed. With the pipe empty, the broken
  // pipe must count as an end, 0, and not as an error.
  EXPECT_EQ(ReadSome(pipe.get(), bytes, 4), 0);
}

}  // namespace
}  // namespace ravinelo
