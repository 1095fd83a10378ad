#include "core/templates/a_hash_map.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

constexpr int KEY_COUNT = 1000000;

// Distinct keys in a shuffled order, made once and shared by every run.
const std::vector<int64_t> &int_keys() {
	static const std::vector<int64_t> keys = [] {
		std::vector<int64_t> out(KEY_COUNT);
		for (int i = 0; i < KEY_COUNT; i++) {
			out[i] = int64_t(i) * 2654435761LL;
		}
		std::mt19937 rng(42);
		std::shuffle(out.begin(), out.end(), rng);
		return out;
	}();
	return keys;
}

// The same keys in another order: looking keys up in insertion order would
// walk the node-based map's nodes in allocation order and flatter it.
const std::vector<int64_t> &lookup_keys() {
	static const std::vector<int64_t> keys = [] {
		std::vector<int64_t> out = int_keys();
		std::mt19937 rng(7);
		std::shuffle(out.begin(), out.end(), rng);
		return out;
	}();
	return keys;
}

using IntMap = AHashMap<int64_t, int>;
using StdIntMap = std::unordered_map<int64_t, int>;

void insert_all(IntMap &p_map, const std::vector<int64_t> &p_keys) {
	int v = 0;
	for (int64_t key : p_keys) {
		p_map.insert(key, v++);
	}
}

void insert_all(StdIntMap &p_map, const std::vector<int64_t> &p_keys) {
	int v = 0;
	for (int64_t key : p_keys) {
		p_map.insert({ key, v++ });
	}
}

bool contains(const IntMap &p_map, int64_t p_key) { return p_map.has(p_key); }
bool contains(const StdIntMap &p_map, int64_t p_key) { return p_map.find(p_key) != p_map.end(); }

template <typename M>
void bench_insert(benchmark::State &p_state) {
	const std::vector<int64_t> &keys = int_keys();
	for (auto _ : p_state) {
		M map;
		insert_all(map, keys);
		benchmark::DoNotOptimize(map.size());
		p_state.PauseTiming();
		{
			M drop(std::move(map)); // Destruction is not part of the figure.
		}
		p_state.ResumeTiming();
	}
	p_state.SetItemsProcessed(p_state.iterations() * int64_t(keys.size()));
}

template <typename M>
void bench_lookup(benchmark::State &p_state) {
	const std::vector<int64_t> &keys = int_keys();
	M map;
	insert_all(map, keys);
	for (auto _ : p_state) {
		int64_t found = 0;
		for (int64_t key : lookup_keys()) {
			found += contains(map, key);
		}
		benchmark::DoNotOptimize(found);
	}
	p_state.SetItemsProcessed(p_state.iterations() * int64_t(keys.size()));
}

// Looks up keys that are not in the map: the probe must prove absence.
template <typename M>
void bench_lookup_missing(benchmark::State &p_state) {
	const std::vector<int64_t> &keys = int_keys();
	M map;
	insert_all(map, keys);
	for (auto _ : p_state) {
		int64_t found = 0;
		for (int64_t key : keys) {
			found += contains(map, key + 1);
		}
		benchmark::DoNotOptimize(found);
	}
	p_state.SetItemsProcessed(p_state.iterations() * int64_t(keys.size()));
}

template <typename M>
void bench_erase(benchmark::State &p_state) {
	const std::vector<int64_t> &keys = int_keys();
	for (auto _ : p_state) {
		p_state.PauseTiming();
		M map;
		insert_all(map, keys);
		p_state.ResumeTiming();
		for (int64_t key : keys) {
			map.erase(key);
		}
		benchmark::DoNotOptimize(map.size());
	}
	p_state.SetItemsProcessed(p_state.iterations() * int64_t(keys.size()));
}

// Summing every value: the dense array against the node chain.
template <typename M>
void bench_iterate(benchmark::State &p_state) {
	const std::vector<int64_t> &keys = int_keys();
	M map;
	insert_all(map, keys);
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (const auto &E : map) {
			if constexpr (std::is_same_v<M, IntMap>) {
				sum += E.value;
			} else {
				sum += E.second;
			}
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * int64_t(keys.size()));
}

void BM_AHashMapInsertInt(benchmark::State &p_state) { bench_insert<IntMap>(p_state); }
void BM_AHashMapStdUnorderedMapInsertInt(benchmark::State &p_state) { bench_insert<StdIntMap>(p_state); }
void BM_AHashMapLookupInt(benchmark::State &p_state) { bench_lookup<IntMap>(p_state); }
void BM_AHashMapStdUnorderedMapLookupInt(benchmark::State &p_state) { bench_lookup<StdIntMap>(p_state); }
void BM_AHashMapLookupMissingInt(benchmark::State &p_state) { bench_lookup_missing<IntMap>(p_state); }
void BM_AHashMapStdUnorderedMapLookupMissingInt(benchmark::State &p_state) { bench_lookup_missing<StdIntMap>(p_state); }
void BM_AHashMapEraseInt(benchmark::State &p_state) { bench_erase<IntMap>(p_state); }
void BM_AHashMapStdUnorderedMapEraseInt(benchmark::State &p_state) { bench_erase<StdIntMap>(p_state); }
void BM_AHashMapIterateInt(benchmark::State &p_state) { bench_iterate<IntMap>(p_state); }
void BM_AHashMapStdUnorderedMapIterateInt(benchmark::State &p_state) { bench_iterate<StdIntMap>(p_state); }

BENCHMARK(BM_AHashMapInsertInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AHashMapStdUnorderedMapInsertInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AHashMapLookupInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AHashMapStdUnorderedMapLookupInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AHashMapLookupMissingInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AHashMapStdUnorderedMapLookupMissingInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AHashMapEraseInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AHashMapStdUnorderedMapEraseInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AHashMapIterateInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AHashMapStdUnorderedMapIterateInt)->Unit(benchmark::kMillisecond);

} // namespace
