// VectorList against std::vector on the operations the pipeline leans on: appending,
// indexed reads, copies and sorting, at 32 to 4096 elements. Figures are per element
// (items_per_second); the _std rows are the peer on the same input in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "base/VectorList.h"

namespace {

using stelmar::VectorList;

// Each operation is timed on VectorList and on std::vector at the same sizes, and finish reports
// the rate per element. The reading, copying and sorting inputs come from a generator with a fixed
// seed, so both containers hold identical values in identical order, negative ones included.
// Results are handed to DoNotOptimize, because otherwise the compiler could remove work whose
// outcome is not used.
std::vector<int32_t> randomValues(int64_t n) {
  std::mt19937 random(7);
  std::vector<int32_t> values(static_cast<size_t>(n));
  for (int32_t& v : values) v = static_cast<int32_t>(random());
  return values;
}

VectorList<int32_t> listOf(const std::vector<int32_t>& values) {
  VectorList<int32_t> list;
  for (int32_t v : values) list.add(v);
  return list;
}

// Counts elements, not calls: 1000 iterations at size 64 are 64,000 items. For the sorts this is
// still per element, so the rate is expected to fall as the size grows.
void finish(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * state.range(0)); }

void BM_add_VectorList(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    VectorList<int32_t> list;  // default capacity 32, grown the documented way
    for (int32_t i = 0; i < n; ++i) list.add(i);
    benchmark::DoNotOptimize(list.pointer());
  }
  finish(state);
}

void BM_add_std(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    // Nothing is reserved, so the reallocations of a growing vector, and its release at the end of
    // the iteration, are part of the figure.
    std::vector<int32_t> vector;
    for (int32_t i = 0; i < n; ++i) vector.push_back(i);
    benchmark::DoNotOptimize(vector.data());
  }
  finish(state);
}

void BM_get_VectorList(benchmark::State& state) {
  const VectorList<int32_t> list = listOf(randomValues(state.range(0)));
  for (auto _ : state) {
    // 64 bits wide because 4096 values of up to 2^31 in magnitude can reach 2^43, which would
    // overflow an int32_t.
    int64_t sum = 0;
    for (int32_t i = 0; i < list.count(); ++i) sum += list.get(i);
    benchmark::DoNotOptimize(sum);
  }
  finish(state);
}

void BM_get_std(benchmark::State& state) {
  const std::vector<int32_t> vector = randomValues(state.range(0));
  for (auto _ : state) {
    int64_t sum = 0;
    for (size_t i = 0; i < vector.size(); ++i) sum += vector[i];
    benchmark::DoNotOptimize(sum);
  }
  finish(state);
}

void BM_copy_VectorList(benchmark::State& state) {
  const VectorList<int32_t> list = listOf(randomValues(state.range(0)));
  for (auto _ : state) {
    VectorList<int32_t> copy = list.copy();
    benchmark::DoNotOptimize(copy.pointer());
  }
  finish(state);
}

void BM_copy_std(benchmark::State& state) {
  const std::vector<int32_t> vector = randomValues(state.range(0));
  for (auto _ : state) {
    std::vector<int32_t> copy = vector;
    benchmark::DoNotOptimize(copy.data());
  }
  finish(state);
}

// Both refill the work array from the same shuffled source before every sort. The list's
// sort is stable, so the peer is shown with std::stable_sort and with std::sort.
void BM_sort_VectorList(benchmark::State& state) {
  const VectorList<int32_t> source = listOf(randomValues(state.range(0)));
  VectorList<int32_t> work(source.count(), true);
  for (auto _ : state) {
    // The last index is inclusive, so 0 to count - 1 is the whole list, 0 to 31 at size 32. The
    // refill is timed too; without it, every sort after the first would get sorted data.
    source.sliceInto(0, source.count() - 1, work);
    work.sort([](int32_t a, int32_t b) { return a < b; });
    benchmark::DoNotOptimize(work.pointer());
  }
  finish(state);
}

void BM_sort_std_stable(benchmark::State& state) {
  const std::vector<int32_t> source = randomValues(state.range(0));
  std::vector<int32_t> work;
  for (auto _ : state) {
    // After the first iteration assign finds enough capacity and only copies, so the work array
    // costs no further allocation.
    work.assign(source.begin(), source.end());
    std::stable_sort(work.begin(), work.end(), [](int32_t a, int32_t b) { return a < b; });
    benchmark::DoNotOptimize(work.data());
  }
  finish(state);
}

void BM_sort_std(benchmark::State& state) {
  const std::vector<int32_t> source = randomValues(state.range(0));
  std::vector<int32_t> work;
  for (auto _ : state) {
    work.assign(source.begin(), source.end());
    // Does not keep the order of equal elements, which cannot be told apart when they are plain
    // integers, so the sorted result is the same as in the stable rows.
    std::sort(work.begin(), work.end(), [](int32_t a, int32_t b) { return a < b; });
    benchmark::DoNotOptimize(work.data());
  }
  finish(state);
}

// Expands to the tail of a registration chain and yields eight sizes, doubling from 32 to 4096,
// which the benchmarks read as state.range(0). Sharing it keeps each library row matched by a peer
// row of the same size.
#define SIZES RangeMultiplier(2)->Range(32, 4096)
BENCHMARK(BM_add_VectorList)->SIZES;
BENCHMARK(BM_add_std)->SIZES;
BENCHMARK(BM_get_VectorList)->SIZES;
BENCHMARK(BM_get_std)->SIZES;
BENCHMARK(BM_copy_VectorList)->SIZES;
BENCHMARK(BM_copy_std)->SIZES;
BENCHMARK(BM_sort_VectorList)->SIZES;
BENCHMARK(BM_sort_std_stable)->SIZES;
BENCHMARK(BM_sort_std)->SIZES;

}  // namespace

BENCHMARK_MAIN();
