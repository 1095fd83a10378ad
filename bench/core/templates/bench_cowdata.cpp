#include "core/templates/cowdata.h"
#include "core/templates/vector.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Appending n ints one at a time from empty: growth by half again
// (2, 3, 5, 8, ...) against the standard library's doubling.

void BM_PushBack_CowData(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	for (auto _ : p_state) {
		CowData<int> c;
		for (int i = 0; i < n; i++) {
			c.push_back(i);
		}
		benchmark::DoNotOptimize(c.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * n);
}
BENCHMARK(BM_PushBack_CowData)->RangeMultiplier(10)->Range(1000, 1000000);

void BM_PushBack_Vector(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	for (auto _ : p_state) {
		Vector<int> v;
		for (int i = 0; i < n; i++) {
			v.push_back(i);
		}
		benchmark::DoNotOptimize(v.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * n);
}
BENCHMARK(BM_PushBack_Vector)->RangeMultiplier(10)->Range(1000, 1000000);

void BM_PushBack_StdVector(benchmark::State &p_state) {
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
BENCHMARK(BM_PushBack_StdVector)->RangeMultiplier(10)->Range(1000, 1000000);

// Copy, then the first write through the copy: the deferred private copy
// against std::vector's eager copy.

void BM_CopyThenWrite_Vector(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	Vector<int> source;
	source.resize(n);
	for (auto _ : p_state) {
		Vector<int> copy = source;
		copy.write[0] = 1;
		benchmark::DoNotOptimize(copy.ptr());
	}
	p_state.SetBytesProcessed(p_state.iterations() * n * int64_t(sizeof(int)));
}
BENCHMARK(BM_CopyThenWrite_Vector)->RangeMultiplier(10)->Range(1000, 1000000);

void BM_CopyThenWrite_StdVector(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	std::vector<int> source(static_cast<size_t>(n));
	for (auto _ : p_state) {
		std::vector<int> copy = source;
		copy[0] = 1;
		benchmark::DoNotOptimize(copy.data());
	}
	p_state.SetBytesProcessed(p_state.iterations() * n * int64_t(sizeof(int)));
}
BENCHMARK(BM_CopyThenWrite_StdVector)->RangeMultiplier(10)->Range(1000, 1000000);

// Copy and read only: one atomic increment and decrement against a full copy.

void BM_CopyReadOnly_Vector(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	Vector<int> source;
	source.resize(n);
	for (auto _ : p_state) {
		Vector<int> copy = source;
		benchmark::DoNotOptimize(copy[n / 2]);
	}
}
BENCHMARK(BM_CopyReadOnly_Vector)->RangeMultiplier(10)->Range(1000, 1000000);

void BM_CopyReadOnly_StdVector(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	std::vector<int> source(static_cast<size_t>(n));
	for (auto _ : p_state) {
		std::vector<int> copy = source;
		benchmark::DoNotOptimize(copy[size_t(n / 2)]);
	}
}
BENCHMARK(BM_CopyReadOnly_StdVector)->RangeMultiplier(10)->Range(1000, 1000000);

} // namespace
