#include "core/templates/hash_map.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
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

const std::vector<std::string> &std_string_keys() {
	static const std::vector<std::string> keys = [] {
		std::vector<std::string> out;
		out.reserve(KEY_COUNT);
		for (int64_t k : int_keys()) {
			out.push_back("node_" + std::to_string(k));
		}
		return out;
	}();
	return keys;
}

const std::vector<String> &string_keys() {
	static const std::vector<String> keys = [] {
		std::vector<String> out;
		out.reserve(KEY_COUNT);
		for (const std::string &s : std_string_keys()) {
			out.push_back(String(s.c_str()));
		}
		return out;
	}();
	return keys;
}

struct StringStdHash {
	size_t operator()(const String &p_string) const { return p_string.hash(); }
};

template <typename M, typename K>
void insert_all(M &p_map, const std::vector<K> &p_keys) {
	int v = 0;
	for (const K &key : p_keys) {
		p_map.insert({ key, v++ });
	}
}

template <typename K, typename V>
void insert_all(HashMap<K, V> &p_map, const std::vector<K> &p_keys) {
	int v = 0;
	for (const K &key : p_keys) {
		p_map.insert(key, v++);
	}
}

template <typename M, typename K>
void bench_insert(benchmark::State &p_state, const std::vector<K> &p_keys) {
	for (auto _ : p_state) {
		M map;
		insert_all(map, p_keys);
		benchmark::DoNotOptimize(map.size());
		p_state.PauseTiming();
		{
			M drop(std::move(map)); // Destruction is not part of the figure.
		}
		p_state.ResumeTiming();
	}
	p_state.SetItemsProcessed(p_state.iterations() * int64_t(p_keys.size()));
}

template <typename K>
bool contains(const HashMap<K, int> &p_map, const K &p_key) { return p_map.has(p_key); }
template <typename M, typename K>
bool contains(const M &p_map, const K &p_key) { return p_map.find(p_key) != p_map.end(); }

template <typename M, typename K>
void bench_lookup(benchmark::State &p_state, const std::vector<K> &p_keys) {
	M map;
	insert_all(map, p_keys);
	for (auto _ : p_state) {
		int64_t found = 0;
		for (const K &key : p_keys) {
			found += contains(map, key);
		}
		benchmark::DoNotOptimize(found);
	}
	p_state.SetItemsProcessed(p_state.iterations() * int64_t(p_keys.size()));
}

template <typename M, typename K>
void bench_erase(benchmark::State &p_state, const std::vector<K> &p_keys) {
	for (auto _ : p_state) {
		p_state.PauseTiming();
		M map;
		insert_all(map, p_keys);
		p_state.ResumeTiming();
		for (const K &key : p_keys) {
			map.erase(key);
		}
		benchmark::DoNotOptimize(map.size());
	}
	p_state.SetItemsProcessed(p_state.iterations() * int64_t(p_keys.size()));
}

using IntMap = HashMap<int64_t, int>;
using StdIntMap = std::unordered_map<int64_t, int>;
using StringMap = HashMap<String, int>;
using StdStringMap = std::unordered_map<std::string, int>;
using StdEngineStringMap = std::unordered_map<String, int, StringStdHash>;

void BM_HashMapInsertInt(benchmark::State &p_state) { bench_insert<IntMap>(p_state, int_keys()); }
void BM_StdUnorderedMapInsertInt(benchmark::State &p_state) { bench_insert<StdIntMap>(p_state, int_keys()); }
void BM_HashMapLookupInt(benchmark::State &p_state) { bench_lookup<IntMap>(p_state, int_keys()); }
void BM_StdUnorderedMapLookupInt(benchmark::State &p_state) { bench_lookup<StdIntMap>(p_state, int_keys()); }
void BM_HashMapEraseInt(benchmark::State &p_state) { bench_erase<IntMap>(p_state, int_keys()); }
void BM_StdUnorderedMapEraseInt(benchmark::State &p_state) { bench_erase<StdIntMap>(p_state, int_keys()); }

void BM_HashMapInsertString(benchmark::State &p_state) { bench_insert<StringMap>(p_state, string_keys()); }
void BM_StdUnorderedMapInsertStdString(benchmark::State &p_state) { bench_insert<StdStringMap>(p_state, std_string_keys()); }
void BM_StdUnorderedMapInsertString(benchmark::State &p_state) { bench_insert<StdEngineStringMap>(p_state, string_keys()); }
void BM_HashMapLookupString(benchmark::State &p_state) { bench_lookup<StringMap>(p_state, string_keys()); }
void BM_StdUnorderedMapLookupStdString(benchmark::State &p_state) { bench_lookup<StdStringMap>(p_state, std_string_keys()); }
void BM_StdUnorderedMapLookupString(benchmark::State &p_state) { bench_lookup<StdEngineStringMap>(p_state, string_keys()); }
void BM_HashMapEraseString(benchmark::State &p_state) { bench_erase<StringMap>(p_state, string_keys()); }
void BM_StdUnorderedMapEraseStdString(benchmark::State &p_state) { bench_erase<StdStringMap>(p_state, std_string_keys()); }
void BM_StdUnorderedMapEraseString(benchmark::State &p_state) { bench_erase<StdEngineStringMap>(p_state, string_keys()); }

BENCHMARK(BM_HashMapInsertInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMapInsertInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashMapLookupInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMapLookupInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashMapEraseInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMapEraseInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashMapInsertString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMapInsertStdString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMapInsertString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashMapLookupString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMapLookupStdString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMapLookupString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashMapEraseString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMapEraseStdString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdUnorderedMapEraseString)->Unit(benchmark::kMillisecond);

} // namespace
