/*
 * Assembles a complete WAV file in a string: a 44-byte header, then the samples. The sizes in the
 * header come from the sample count, so the tone is generated first.
 */
#include "hosts/windows_window/bell_wave.h"

#include <cstdint>
#include <vector>

#include "hosts/display/bell_tone.h"

namespace ravinelo {
namespace {

// Lowest byte first, whatever the machine's own order: 22050 (0x5622) in four bytes gives 22 56 00
// 00.
void AppendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

}  // namespace

std::string BellWave() {
  const std::vector<std::int16_t> samples = BellSamples(kBellRate);
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string wave = "RIFF";
  // Counts what follows this field: 100 samples give 36 + 200 = 236.
  AppendLittleEndian(wave, 36 + data_bytes, 4);
  wave += "WAVEfmt ";
  AppendLittleEndian(wave, 16, 4);
  AppendLittleEndian(wave, 1, 2);  // PCM
  AppendLittleEndian(wave, 1, 2);  // one channel
  AppendLittleEndian(wave, kBellRate, 4);
  AppendLittleEndian(wave, kBellRate * 2, 4);  // bytes a second
  AppendLittleEndian(wave, 2, 2);              // bytes a sample
  AppendLittleEndian(wave, 16, 2);             // bits a sample
  wave += "data";
  AppendLittleEndian(wave, data_bytes, 4);
  for (const std::int16_t s : samples) {
    AppendLittleEndian(wave, static_cast<std::uint16_t>(s), 2);
  }
  return wave;
}

}  // namespace ravinelo
