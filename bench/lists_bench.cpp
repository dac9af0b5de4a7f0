// Indexed access into an intrusive list (walking from the nearer end) against std::list
// walked from the front.
#include <benchmark/benchmark.h>

#include <iterator>
#include <list>

#include "base/list.h"

namespace {

struct Item : OwnedListNode {};

void BM_OwnedListAt(benchmark::State& state) {
  OwnedList list;
  int n = int(state.range(0));
  for (int i = 0; i < n; ++i) list.Append(new Item);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.At(i));
    i = (i + 7) % n;
  }
}

void BM_StdListAdvance(benchmark::State& state) {
  int n = int(state.range(0));
  std::list<int> list(size_t(n), 0);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(*std::next(list.begin(), i));
    i = (i + 7) % n;
  }
}

BENCHMARK(BM_OwnedListAt)->Arg(1000);
BENCHMARK(BM_StdListAdvance)->Arg(1000);

}  // namespace
