// The fade's own cost, without any terminal: one pass over the 256 colour
// registers through the ports, the whole 64-pass computation, and the paced
// fade against its one-second target with a display that costs nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "platform/host.h"
#include "support/paced_host.h"
#include "title/title_sequence.h"

namespace ravinelo {
namespace {

void FillColours(ColourRegisters& colours) {
  for (int k = 0; k < 256; ++k) {
    colours.SetRegister(k, {static_cast<std::uint8_t>(k % 64),
                            static_cast<std::uint8_t>((k * 7) % 64),
                            static_cast<std::uint8_t>((k * 13) % 64)});
  }
}

// One pass: 256 registers, 8 port accesses each.
void BM_FadePass(benchmark::State& state) {
  ColourRegisters colours;
  FillColours(colours);
  for (auto _ : state) {
    FadePass(colours);
    benchmark::DoNotOptimize(colours);
  }
  state.counters["port_accesses/s"] = benchmark::Counter(
      256.0 * 8, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FadePass);

// The whole fade's arithmetic, 64 passes, no pacing.
void BM_FadeComputation64Passes(benchmark::State& state) {
  ColourRegisters colours;
  for (auto _ : state) {
    FillColours(colours);
    for (int pass = 0; pass < kFadePasses; ++pass) FadePass(colours);
    benchmark::DoNotOptimize(colours);
  }
  state.counters["pass_slot_us"] =
      static_cast<double>((kFadeDuration / kFadePasses).count());
}
BENCHMARK(BM_FadeComputation64Passes)->Unit(benchmark::kMicrosecond);

// FadeOut as the program runs it, with real sleeps: its duration against the
// target of about one second.
void BM_FadeOutPaced(benchmark::State& state) {
  Pc pc;
  testing::PacedHost host;
  for (auto _ : state) {
    FillColours(pc.colours);
    FadeOut(pc, host);
  }
  state.counters["target_ms"] =
      std::chrono::duration<double, std::milli>(kFadeDuration).count();
}
BENCHMARK(BM_FadeOutPaced)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
}  // namespace ravinelo

BENCHMARK_MAIN();
