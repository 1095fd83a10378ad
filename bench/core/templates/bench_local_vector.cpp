#include "core/templates/local_vector.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Appending n ints one at a time from empty: growth by half again
// (2, 3, 5, 8, ...) against the standard library's doubling.

void BM_Append_LocalVector(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	for (auto _ : p_state) {
		LocalVector<int> v;
		for (int i = 0; i < n; i++) {
			v.push_back(i);
		}
		benchmark::DoNotOptimize(v.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * n);
}
BENCHMARK(BM_Append_LocalVector)->RangeMultiplier(10)->Range(1000, 1000000);

void BM_Append_StdVector(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	for (auto _ : p_state) {
		std::vector<int> v;
		for (int i = 0; i < n; i++) {
			v.push_back(i);
		}
		benchmark::DoNotOptimize(v.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * n);
}
BENCHMARK(BM_Append_StdVector)->RangeMultiplier(10)->Range(1000, 1000000);

// Clearing and refilling a vector every round (a per-frame list): the block
// is kept by both.

void BM_ClearAndRefill_LocalVector(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	LocalVector<int> v;
	for (auto _ : p_state) {
		v.clear();
		for (int i = 0; i < n; i++) {
			v.push_back(i);
		}
		benchmark::DoNotOptimize(v.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * n);
}
BENCHMARK(BM_ClearAndRefill_LocalVector)->Arg(1000);

void BM_ClearAndRefill_StdVector(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	std::vector<int> v;
	for (auto _ : p_state) {
		v.clear();
		for (int i = 0; i < n; i++) {
			v.push_back(i);
		}
		benchmark::DoNotOptimize(v.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * n);
}
BENCHMARK(BM_ClearAndRefill_StdVector)->Arg(1000);

} // namespace
