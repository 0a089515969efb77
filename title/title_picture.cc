#include "title/title_picture.h"

#include <cerrno>
#include <cstdint>
#include <source_location>
#include <string>

#include "runtime/field_reader.h"
#include "runtime/file_access.h"
#include "runtime/stops.h"
#include "sys/descriptor.h"
#include "title/picture_format.h"

namespace ravinelo {
namespace {

// Reads up to `size` bytes into `destination` until the end of the file. The
// number of bytes read, or -1 with errno set when the system refused a read.
long ReadFully(int fd, std::uint8_t* destination, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const long got = ReadSome(fd, destination + done, size - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

// Stops for a read that the system refused: a failing device is reported as
// such, every other refusal as 54 "Bad file mode".
[[noreturn]] void ReadFailure(
    int errno_value, std::string_view name,
    const std::source_location& where = std::source_location::current()) {
  FatalFileError(errno_value == EIO
                     ? FileErrorNumber(errno_value, FileAccess::kRead, name)
                     : error::kBadFileMode,
                 name, errno_value, where);
}

}  // namespace

void ShowPicture(Pc& pc, Host& host, std::string_view base_name) {
  ColourRegisters& colours = pc.colours;
  colours.WritePort(ColourRegisters::kWriteIndexPort, 0);
  for (int n = 0; n < kPaletteFields; ++n) {
    colours.WritePort(ColourRegisters::kDataPort, 0);
  }

  const std::string name(base_name);
  FieldReader reader(name + ".pal");
  const Palette palette = ReadPalette(reader);
  reader.Close();

  LoadMemoryImage(pc, name + ".kuv");

  colours.WritePort(ColourRegisters::kWriteIndexPort, 0);
  for (const Rgb6& colour : palette) {
    for (std::uint8_t component : {colour.red, colour.green, colour.blue}) {
      colours.WritePort(ColourRegisters::kDataPort, component);
    }
  }
  host.Present(pc);
}

void LoadMemoryImage(Pc& pc, std::string_view file_name) {
  const std::string name = ResolveFileName(file_name);
  // Others may read the file meanwhile, but not hold it locked for writing.
  // Closed on every way out, a stop included.
  Descriptor file(OpenFileToRead(name));

  std::uint8_t header_bytes[kPictureHeaderSize];
  const long header_size =
      ReadFully(file.get(), header_bytes, kPictureHeaderSize);
  if (header_size < 0) ReadFailure(errno, name);
  if (static_cast<std::size_t>(header_size) < kPictureHeaderSize) {
    FatalFileError(error::kBadFileMode, name, 0);
  }
  const PictureHeader header = ParsePictureHeader(header_bytes);
  if (CheckPictureHeader(header) != PictureFault::kNone) {
    FatalFileError(error::kBadFileMode, name, 0);
  }

  // The data go straight into the frame buffer, as far as they arrive.
  ++pc.frame_buffer_changes;
  const long data_size = ReadFully(
      file.get(), pc.frame_buffer.data() + header.offset, header.length);
  const int read_errno = errno;
  file.Close();
  if (data_size < 0) ReadFailure(read_errno, name);
  if (static_cast<std::size_t>(data_size) < header.length) {
    FatalFileError(error::kBadFileMode, name, 0);
  }
}

}  // namespace ravinelo
