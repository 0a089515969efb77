// Loading a large name file against a plain scan of the same bytes (read in
// 64 KiB blocks and memchr for the line ends), at two file sizes to show that
// loading is linear in the size, with the process's peak memory, which stays
// that of the table whatever the size of the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "names/field_file.h"
#include "names/name_table.h"

namespace ravinelo {
namespace {

constexpr long kMegabyte = 1'000'000;
// Alternative 1's file holds about 100 MB, alternative 2's about 200 MB.
constexpr long kFileSizes[] = {100 * kMegabyte, 200 * kMegabyte};

double PeakMemoryMiB() {
  rusage usage;
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Name records as a save writes them, repeated up to `size` bytes, taken
// from the shipped sample names.
void MakeNameFile(int alternative, long size, const NameTable& samples) {
  std::vector<std::string> record;
  long record_size = 1;
  for (int slot = 0; slot < kNamesPerAlternative; ++slot) {
    record.push_back(samples.Get(1 + slot % 3, slot));
    record_size += static_cast<long>(record.back().size()) + 3;
  }
  FieldWriter writer(NameFile(alternative));
  for (long written = 0; written < size; written += record_size) {
    writer.WriteRecord(record);
  }
  writer.Close();
}

void BM_LoadNameFile(benchmark::State& state) {
  const int alternative = static_cast<int>(state.range(0));
  const auto bytes = std::filesystem::file_size(NameFile(alternative));
  NameTable table;
  for (auto _ : state) {
    LoadNameFile(table, alternative);
    benchmark::DoNotOptimize(table.Get(alternative, 39).data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) *
                          state.iterations());
  state.counters["file_MB"] = static_cast<double>(bytes) / kMegabyte;
  state.counters["peak_RSS_MiB"] = PeakMemoryMiB();
}

void BM_ReadAndMemchrScan(benchmark::State& state) {
  const std::string name = NameFile(static_cast<int>(state.range(0)));
  const auto bytes = std::filesystem::file_size(name);
  auto buffer = std::make_unique<char[]>(64 * 1024);
  long lines = 0;
  for (auto _ : state) {
    const int fd = ::open(name.c_str(), O_RDONLY);
    ssize_t count;
    while ((count = ::read(fd, buffer.get(), 64 * 1024)) > 0) {
      const char* p = buffer.get();
      const char* end = p + count;
      while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p)))) {
        ++lines;
        ++p;
      }
    }
    ::close(fd);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) *
                          state.iterations());
  state.counters["file_MB"] = static_cast<double>(bytes) / kMegabyte;
  state.counters["peak_RSS_MiB"] = PeakMemoryMiB();
}

BENCHMARK(BM_LoadNameFile)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndMemchrScan)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ravinelo

int main(int argc, char** argv) {
  using namespace ravinelo;
  benchmark::Initialize(&argc, argv);
  const std::filesystem::path samples_dir =
      std::filesystem::path(RAVINELO_SOURCE_DIR) / "data";
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") +
                        "/ravinelo-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path previous = std::filesystem::current_path();
  NameTable samples;
  std::filesystem::current_path(samples_dir);
  LoadAllNameFiles(samples);
  std::filesystem::current_path(pattern);
  MakeNameFile(1, kFileSizes[0], samples);
  MakeNameFile(2, kFileSizes[1], samples);
  std::printf("peak RSS after making the files: %.1f MiB\n", PeakMemoryMiB());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(pattern);
  return 0;
}
