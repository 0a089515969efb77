// Loading a large name file against a plain scan of the same bytes (read in
// 64 KiB blocks and memchr for the line ends), at two file sizes to show that
// loading is linear in the size, with the process's peak memory, which stays
// that of the table whatever the size of the file. Both read the same files
// from the page cache, with the same repetitions taken in random order, and
// the medians of their throughputs are compared at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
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
constexpr double kGibibyte = 1024.0 * 1024.0 * 1024.0;
constexpr int kRepetitions = 7;
constexpr int kIterations = 8;
constexpr std::size_t kScanBlock = 64 * 1024;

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
  auto buffer = std::make_unique<char[]>(kScanBlock);
  long lines = 0;
  for (auto _ : state) {
    const int fd = ::open(name.c_str(), O_RDONLY);
    ssize_t count;
    while ((count = ::read(fd, buffer.get(), kScanBlock)) > 0) {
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

BENCHMARK(BM_LoadNameFile)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kIterations)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadAndMemchrScan)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kIterations)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// Reads the whole file once, so that every measured pass finds it in the
// page cache.
void ReadWhole(const std::string& name) {
  auto buffer = std::make_unique<char[]>(kScanBlock);
  const int fd = ::open(name.c_str(), O_RDONLY);
  while (::read(fd, buffer.get(), kScanBlock) > 0) {
  }
  ::close(fd);
}

// The console report, keeping the median throughput of each benchmark.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter()
      : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular
                                                : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") {
        continue;
      }
      const auto rate = run.counters.find("bytes_per_second");
      if (rate != run.counters.end()) {
        medians[run.run_name.function_name + "/" + run.run_name.args] =
            rate->second.value;
      }
    }
  }

  std::map<std::string, double> medians;
};

// Loading's median throughput against the scan's, for each file.
void PrintRatios(const std::map<std::string, double>& medians) {
  std::printf("\nmedians of %d repetitions of %d passes:\n", kRepetitions,
              kIterations);
  for (int alternative = 1; alternative <= 2; ++alternative) {
    const std::string arg = std::to_string(alternative);
    const auto load = medians.find("BM_LoadNameFile/" + arg);
    const auto scan = medians.find("BM_ReadAndMemchrScan/" + arg);
    if (load == medians.end() || scan == medians.end()) continue;
    std::printf(
        "%s (%ld MB): load %.3f GiB/s, read+memchr scan %.3f GiB/s, "
        "load/scan %.1f%%\n",
        NameFile(alternative).c_str(), kFileSizes[alternative - 1] / kMegabyte,
        load->second / kGibibyte, scan->second / kGibibyte,
        100.0 * load->second / scan->second);
  }
}

}  // namespace
}  // namespace ravinelo

int main(int argc, char** argv) {
  using namespace ravinelo;
  // Repetitions in random order, so that a change in the machine's load
  // falls on loading and scanning alike; a later flag may say otherwise.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int arg_count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&arg_count, args.data());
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
  ReadWhole(NameFile(1));
  ReadWhole(NameFile(2));
  std::printf("peak RSS after making the files: %.1f MiB\n", PeakMemoryMiB());
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter.medians);
  benchmark::Shutdown();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(pattern);
  return 0;
}
