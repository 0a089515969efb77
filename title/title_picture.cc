#include "title/title_picture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "names/field_file.h"
#include "platform/files.h"
#include "platform/stops.h"

namespace ravinelo {
namespace {

constexpr int kPaletteEntries = 768;
constexpr std::size_t kHeaderSize = 7;
constexpr std::uint16_t kFrameBufferSegment = 0xA000;

// Closes the picture file on every way out of LoadMemoryImage, a stop
// included, so the file is closed whether or not the reads succeeded.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Close(); }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Reads up to `size` bytes into `destination` until the end of the file. The
// number of bytes read, or -1 with errno set when the system refused a read.
ssize_t ReadFully(int fd, std::uint8_t* destination, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, destination + done, size - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// The error for a read that the system refused: a failing device is reported
// as such, every other refusal as 54 "Bad file mode".
int ReadErrorNumber(int errno_value, std::string_view name) {
  return errno_value == EIO
             ? FileErrorNumber(errno_value, FileAccess::kRead, name)
             : error::kBadFileMode;
}

std::uint16_t Word(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

void ShowPicture(Pc& pc, Host& host, std::string_view base_name) {
  ColourRegisters& colours = pc.colours;
  colours.WritePort(ColourRegisters::kWriteIndexPort, 0);
  for (int n = 0; n < kPaletteEntries; ++n) {
    colours.WritePort(ColourRegisters::kDataPort, 0);
  }

  const std::string name(base_name);
  FieldReader reader(name + ".pal");
  std::vector<std::int16_t> palette;
  try {
    palette.resize(kPaletteEntries);
  } catch (const std::bad_alloc&) {
    FatalError(error::kOutOfMemory);
  }
  for (int n = 0; n < kPaletteEntries; ++n) {
    palette[n] = reader.ReadIntegerField();
  }
  reader.Close();

  LoadMemoryImage(pc, name + ".kuv");

  colours.WritePort(ColourRegisters::kWriteIndexPort, 0);
  for (int n = 0; n < kPaletteEntries; ++n) {
    // The low 8 bits; the register keeps the low 6 of them.
    colours.WritePort(ColourRegisters::kDataPort,
                      static_cast<std::uint8_t>(palette[n] & 0xFF));
  }
  host.Present(pc);
}

void LoadMemoryImage(Pc& pc, std::string_view file_name) {
  const std::string name = ResolveFileName(file_name);
  // Non-blocking, so that a FIFO of that name cannot hang the program.
  FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) {
    FatalError(FileErrorNumber(errno, FileAccess::kOpenRead, name));
  }
  struct stat status;
  if (::fstat(file.get(), &status) != 0) {
    FatalError(FileErrorNumber(errno, FileAccess::kOpenRead, name));
  }
  if (S_ISDIR(status.st_mode)) {
    FatalError(FileErrorNumber(EISDIR, FileAccess::kOpenRead, name));
  }
  // Others may read the file meanwhile, but not hold it locked for writing.
  // Where the file system has no locks, the file is read unlocked.
  if (::flock(file.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    FatalError(FileErrorNumber(errno, FileAccess::kOpenRead, name));
  }

  std::uint8_t header[kHeaderSize];
  const ssize_t header_size = ReadFully(file.get(), header, kHeaderSize);
  if (header_size < 0) FatalError(ReadErrorNumber(errno, name));
  if (static_cast<std::size_t>(header_size) < kHeaderSize) {
    FatalError(error::kBadFileMode);
  }
  // header[0], the identification byte, is not looked at.
  const std::uint16_t segment = Word(header + 1);
  const std::uint16_t offset = Word(header + 3);
  const std::uint16_t length = Word(header + 5);
  if (segment != kFrameBufferSegment ||
      std::size_t{offset} + length > kFrameBufferSize) {
    FatalError(error::kBadFileMode);
  }

  const ssize_t data_size =
      ReadFully(file.get(), pc.frame_buffer.data() + offset, length);
  const int read_errno = errno;
  file.Close();
  if (data_size < 0) FatalError(ReadErrorNumber(read_errno, name));
  if (static_cast<std::size_t>(data_size) < length) {
    FatalError(error::kBadFileMode);
  }
}

}  // namespace ravinelo
