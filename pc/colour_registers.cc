/*
 * Emulates the port protocol of the colour registers: an index write selects a register and
 * restarts at red, then three data accesses pass red, green and blue and step on to the next
 * register. Reading and writing keep separate indexes and positions, so neither disturbs the
 * other.
 */
#include "pc/colour_registers.h"

namespace ravinelo {
namespace {

std::uint8_t& Component(Rgb6& colour, int position) {
  return position == 0   ? colour.red
         : position == 1 ? colour.green
                         : colour.blue;
}

}  // namespace

void ColourRegisters::WritePort(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kReadIndexPort:
      read_index_ = value;
      read_position_ = 0;
      break;
    case kWriteIndexPort:
      write_index_ = value;
      write_position_ = 0;
      break;
    case kDataPort: {
      std::uint8_t& component =
          Component(registers_[write_index_], write_position_);
      // The top two bits are dropped before comparing, so 0x7F written over 63 counts no change.
      if (component != (value & 0x3F)) {
        component = value & 0x3F;
        ++changes_;
      }
      if (++write_position_ == 3) {
        write_position_ = 0;
        ++write_index_;  // 255 wraps to 0
      }
      break;
    }
    default:
      break;
  }
}

std::uint8_t ColourRegisters::ReadPort(std::uint16_t port) {
  if (port != kDataPort) return 0xFF;
  const std::uint8_t value = Component(registers_[read_index_], read_position_);
  if (++read_position_ == 3) {
    read_position_ = 0;
    ++read_index_;
  }
  return value;
}

}  // namespace ravinelo
