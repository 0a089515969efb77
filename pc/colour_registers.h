// The display adapter's 256 colour registers of three 6-bit components, and
// the port state behind ports 0x3C7 (read index), 0x3C8 (write index) and
// 0x3C9 (data).
#ifndef RAVINELO_PC_COLOUR_REGISTERS_H_
#define RAVINELO_PC_COLOUR_REGISTERS_H_

#include <array>
#include <cstdint>

namespace ravinelo {

struct Rgb6 {
  std::uint8_t red = 0, green = 0, blue = 0;  // 0 to 63 each
  bool operator==(const Rgb6&) const = default;
};

class ColourRegisters {
 public:
  static constexpr std::uint16_t kReadIndexPort = 0x3C7;
  static constexpr std::uint16_t kWriteIndexPort = 0x3C8;
  static constexpr std::uint16_t kDataPort = 0x3C9;

  void WritePort(std::uint16_t port, std::uint8_t value);
  std::uint8_t ReadPort(std::uint16_t port);

  const Rgb6& Register(int k) const { return registers_[k]; }
  void SetRegister(int k, Rgb6 colour) {
    if (registers_[k] == colour) return;
    registers_[k] = colour;
    ++changes_;
  }

  // The number of changes written to the registers so far, so that a host
  // shows the colours again only when they have moved.
  std::uint32_t changes() const { return changes_; }

 private:
  std::array<Rgb6, 256> registers_{};
  std::uint8_t write_index_ = 0;
  int write_position_ = 0;  // 0 red, 1 green, 2 blue
  std::uint8_t read_index_ = 0;
  int read_position_ = 0;
  std::uint32_t changes_ = 0;
};

}  // namespace ravinelo

#endif  // RAVINELO_PC_COLOUR_REGISTERS_H_
