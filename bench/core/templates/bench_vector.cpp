#include "core/templates/sort_array.h"
#include "core/templates/vector.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <queue>
#include <random>
#include <vector>

namespace {

constexpr int SORT_SIZE = 1000000;

// Appending 1M ints one at a time to an empty array.

void BM_VectorPushBack(benchmark::State &p_state) {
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
BENCHMARK(BM_VectorPushBack)->Arg(SORT_SIZE);

void BM_StdVectorPushBack(benchmark::State &p_state) {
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
BENCHMARK(BM_StdVectorPushBack)->Arg(SORT_SIZE);

// Passing an array by value to a reader: a shared block against a full copy.

_NO_INLINE_ int read_middle(Vector<int> p_v) {
	return p_v[p_v.size() / 2];
}
_NO_INLINE_ int read_middle_std(std::vector<int> p_v) {
	return p_v[p_v.size() / 2];
}

void BM_VectorCopyByValue(benchmark::State &p_state) {
	Vector<int> source;
	source.resize(p_state.range(0));
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(read_middle(source));
	}
}
BENCHMARK(BM_VectorCopyByValue)->Arg(1000)->Arg(SORT_SIZE);

void BM_StdVectorCopyByValue(benchmark::State &p_state) {
	std::vector<int> source(static_cast<size_t>(p_state.range(0)));
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(read_middle_std(source));
	}
}
BENCHMARK(BM_StdVectorCopyByValue)->Arg(1000)->Arg(SORT_SIZE);

// Copy, then one write through the copy: the deferred copy is paid here.

void BM_VectorCopyThenWrite(benchmark::State &p_state) {
	Vector<int> source;
	source.resize(p_state.range(0));
	for (auto _ : p_state) {
		Vector<int> copy = source;
		copy.write[0] = 1;
		benchmark::DoNotOptimize(copy.ptr());
	}
}
BENCHMARK(BM_VectorCopyThenWrite)->Arg(1000)->Arg(SORT_SIZE);

void BM_StdVectorCopyThenWrite(benchmark::State &p_state) {
	std::vector<int> source(static_cast<size_t>(p_state.range(0)));
	for (auto _ : p_state) {
		std::vector<int> copy = source;
		copy[0] = 1;
		benchmark::DoNotOptimize(copy.data());
	}
}
BENCHMARK(BM_StdVectorCopyThenWrite)->Arg(1000)->Arg(SORT_SIZE);

// Sorting 1M ints. The input is refilled outside the timed region.

enum Order {
	ORDER_RANDOM,
	ORDER_SORTED,
	ORDER_REVERSED,
	ORDER_FEW_VALUES,
};

void fill_input(std::vector<int> &r_v, Order p_order) {
	std::mt19937 rng(1);
	for (size_t i = 0; i < r_v.size(); i++) {
		switch (p_order) {
			case ORDER_RANDOM:
				r_v[i] = int(rng());
				break;
			case ORDER_SORTED:
				r_v[i] = int(i);
				break;
			case ORDER_REVERSED:
				r_v[i] = int(r_v.size() - i);
				break;
			case ORDER_FEW_VALUES:
				r_v[i] = int(rng() % 16);
				break;
		}
	}
}

void BM_SortArraySort(benchmark::State &p_state) {
	std::vector<int> v(SORT_SIZE);
	const Order order = Order(p_state.range(0));
	SortArray<int> sorter;
	for (auto _ : p_state) {
		p_state.PauseTiming();
		fill_input(v, order);
		p_state.ResumeTiming();
		sorter.sort(v.data(), int64_t(v.size()));
		benchmark::DoNotOptimize(v.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * SORT_SIZE);
}
BENCHMARK(BM_SortArraySort)->Arg(ORDER_RANDOM)->Arg(ORDER_SORTED)->Arg(ORDER_REVERSED)->Arg(ORDER_FEW_VALUES)->Unit(benchmark::kMillisecond);

void BM_StdSort(benchmark::State &p_state) {
	std::vector<int> v(SORT_SIZE);
	const Order order = Order(p_state.range(0));
	for (auto _ : p_state) {
		p_state.PauseTiming();
		fill_input(v, order);
		p_state.ResumeTiming();
		std::sort(v.begin(), v.end());
		benchmark::DoNotOptimize(v.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * SORT_SIZE);
}
BENCHMARK(BM_StdSort)->Arg(ORDER_RANDOM)->Arg(ORDER_SORTED)->Arg(ORDER_REVERSED)->Arg(ORDER_FEW_VALUES)->Unit(benchmark::kMillisecond);

// Vector::sort on 1M random ints: the private-copy check plus SortArray.
void BM_VectorSort(benchmark::State &p_state) {
	std::vector<int> input(SORT_SIZE);
	fill_input(input, ORDER_RANDOM);
	Vector<int> v;
	v.resize(SORT_SIZE);
	for (auto _ : p_state) {
		p_state.PauseTiming();
		std::copy(input.begin(), input.end(), v.ptrw());
		p_state.ResumeTiming();
		v.sort();
		benchmark::DoNotOptimize(v.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * SORT_SIZE);
}
BENCHMARK(BM_VectorSort)->Unit(benchmark::kMillisecond);

// The heap primitives as a priority queue: 100k pushes then 100k pops.

void BM_SortArrayHeapQueue(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	std::vector<int> input(static_cast<size_t>(n));
	fill_input(input, ORDER_RANDOM);
	SortArray<int> heap;
	std::vector<int> queue;
	queue.reserve(size_t(n));
	for (auto _ : p_state) {
		for (int x : input) {
			queue.push_back(x);
			heap.push_heap(0, int64_t(queue.size()) - 1, 0, x, queue.data());
		}
		int64_t sum = 0;
		while (!queue.empty()) {
			heap.pop_heap(0, int64_t(queue.size()), queue.data());
			sum += queue.back();
			queue.pop_back();
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * n);
}
BENCHMARK(BM_SortArrayHeapQueue)->Arg(100000);

void BM_StdPriorityQueue(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	std::vector<int> input(static_cast<size_t>(n));
	fill_input(input, ORDER_RANDOM);
	std::vector<int> storage;
	storage.reserve(size_t(n));
	std::priority_queue<int> queue(std::less<int>(), std::move(storage));
	for (auto _ : p_state) {
		for (int x : input) {
			queue.push(x);
		}
		int64_t sum = 0;
		while (!queue.empty()) {
			sum += queue.top();
			queue.pop();
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * n);
}
BENCHMARK(BM_StdPriorityQueue)->Arg(100000);

} // namespace
