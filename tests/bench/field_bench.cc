// Loading a name file against a plain scan of the same bytes (read in 64 KiB
// blocks and memchr for the line ends), for a file of the usual size (about
// 1 KB) and one of 100 MB, to show that loading is linear in the size, with
// the process's peak memory, which stays that of the table whatever the size
// of the file. Both read the same files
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

#include "names/name_table.h"
#include "runtime/field_writer.h"

namespace ravinelo {
namespace {

constexpr long kKilobyte = 1'000;
constexpr long kMegabyte = 1'000'000;
// Alternative 1's file holds about 1 KB, alternative 2's about 100 MB.
constexpr long kFileSizes[] = {kKilobyte, 100 * kMegabyte};
constexpr double kGibibyte = 1024.0 * 1024.0 * 1024.0;
constexpr int kRepetitions = 7;
// Passes over the files of each size in one repetition.
constexpr int kIterations[] = {20'000, 8};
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
  state.counters["file_KB"] = static_cast<double>(bytes) / kKilobyte;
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
  state.counters["file_KB"] = static_cast<double>(bytes) / kKilobyte;
  state.counters["peak_RSS_MiB"] = PeakMemoryMiB();
}

// Each benchmark on both files, with the time unit and pass count of each.
void Register(const char* name, void (*function)(benchmark::State&)) {
  for (int alternative = 1; alternative <= 2; ++alternative) {
    benchmark::RegisterBenchmark(name, function)
        ->Arg(alternative)
        ->Unit(alternative == 1 ? benchmark::kMicrosecond
                                : benchmark::kMillisecond)
        ->Iterations(kIterations[alternative - 1])
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
  }
}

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
  std::printf("\nmedians of %d repetitions:\n", kRepetitions);
  for (int alternative = 1; alternative <= 2; ++alternative) {
    const std::string arg = std::to_string(alternative);
    const auto load = medians.find("BM_LoadNameFile/" + arg);
    const auto scan = medians.find("BM_ReadAndMemchrScan/" + arg);
    if (load == medians.end() || scan == medians.end()) continue;
    const double bytes =
        static_cast<double>(std::filesystem::file_size(NameFile(alternative)));
    std::printf(
        "%s (%.0f bytes): load %.3f GiB/s (%.1f us a file, %.2f ns a byte), "
        "read+memchr scan %.3f GiB/s, load/scan %.1f%%\n",
        NameFile(alternative).c_str(), bytes, load->second / kGibibyte,
        1e6 * bytes / load->second, 1e9 / load->second,
        scan->second / kGibibyte, 100.0 * load->second / scan->second);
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
  Register("BM_LoadNameFile", BM_LoadNameFile);
  Register("BM_ReadAndMemchrScan", BM_ReadAndMemchrScan);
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
