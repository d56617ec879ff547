// CSV reading throughput on a 10 MB file, next to a plain std::getline loop that splits
// at the separator without quoting rules (the least any reader must do).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/Csv.h"

namespace {

using namespace stelmar;

// Times CsvReader against a bare comma split over the same generated file. Both benchmarks get the
// path from sampleFile, whose function-local static writes the file on the first call and then
// returns the same path. The process id in the name keeps parallel runs apart. main deletes the
// file once the benchmarks have finished.
const std::string& sampleFile() {
  static const std::string path = [] {
    const std::string p = "/tmp/stelmar_bench_csv_" + std::to_string(getpid()) + ".csv";
    std::ofstream out(p, std::ios::binary);
    size_t written = 0;
    // The size is tested before each line, so the file ends on a complete line, at or just past 10
    // MiB.
    for (long i = 0; written < 10u * 1024 * 1024; ++i) {
      const std::string line = std::to_string(i) + ",sensor," + std::to_string(i * 0.001) + ", \"a, b\" ," +
                               std::to_string(i % 97) + ",-0.25,1e-3\r\n";
      out << line;
      written += line.size();
    }
    return p;
  }();
  return path;
}

long fileSize(const std::string& path) {
  // Opened at the end, so tellg gives the length in bytes.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return static_cast<long>(in.tellg());
}

void BM_CsvReader(benchmark::State& state) {
  const std::string& path = sampleFile();
  long fields = 0;
  for (auto _ : state) {
    auto reader = CsvReader::open(path, ',', false);
    while (auto row = reader->next()) fields += row->count();
  }
  benchmark::DoNotOptimize(fields);
  state.SetBytesProcessed(state.iterations() * fileSize(path));
}
BENCHMARK(BM_CsvReader)->Unit(benchmark::kMillisecond);

void BM_GetlineSplit(benchmark::State& state) {
  const std::string& path = sampleFile();
  long fields = 0;
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string line, field;
    while (std::getline(in, line)) {
      size_t from = 0;
      // The comma inside the quotes splits here too, so a line yields 8 fields where quoting rules
      // give 7.
      for (size_t at; (at = line.find(',', from)) != std::string::npos; from = at + 1) {
        field.assign(line, from, at - from);
        ++fields;
      }
      field.assign(line, from);
      ++fields;
    }
  }
  benchmark::DoNotOptimize(fields);
  state.SetBytesProcessed(state.iterations() * fileSize(path));
}
BENCHMARK(BM_GetlineSplit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(sampleFile().c_str());
  return 0;
}
