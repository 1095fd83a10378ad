#include "core/math/transform_3d.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <any>
#include <random>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace {

// The tables the value type answers from are filled once for the process.
void ensure_variant_ready() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_types();
		return true;
	}();
	(void)ready;
}

// A standard-library value of comparable alternatives: inline scalars, a
// heap text, and a large math value kept by pointer as the pooled cell is.
using StdValue = std::variant<std::monostate, bool, int64_t, double, std::u32string, Vector3, std::shared_ptr<Transform3D>>;

constexpr int COPY_BATCH = 1024;

void BM_Variant_CopyInt(benchmark::State &state) {
	ensure_variant_ready();
	Variant source(int64_t(42));
	for (auto _ : state) {
		for (int i = 0; i < COPY_BATCH; i++) {
			Variant copy(source);
			benchmark::DoNotOptimize(copy);
		}
	}
	state.SetItemsProcessed(state.iterations() * COPY_BATCH);
}
BENCHMARK(BM_Variant_CopyInt);

void BM_StdVariant_CopyInt(benchmark::State &state) {
	StdValue source(int64_t(42));
	for (auto _ : state) {
		for (int i = 0; i < COPY_BATCH; i++) {
			StdValue copy(source);
			benchmark::DoNotOptimize(copy);
		}
	}
	state.SetItemsProcessed(state.iterations() * COPY_BATCH);
}
BENCHMARK(BM_StdVariant_CopyInt);

void BM_Variant_CopyString(benchmark::State &state) {
	ensure_variant_ready();
	Variant source(String("a text that does not fit any small buffer"));
	for (auto _ : state) {
		for (int i = 0; i < COPY_BATCH; i++) {
			Variant copy(source);
			benchmark::DoNotOptimize(copy);
		}
	}
	state.SetItemsProcessed(state.iterations() * COPY_BATCH);
}
BENCHMARK(BM_Variant_CopyString);

void BM_StdVariant_CopyString(benchmark::State &state) {
	StdValue source(std::u32string(U"a text that does not fit any small buffer"));
	for (auto _ : state) {
		for (int i = 0; i < COPY_BATCH; i++) {
			StdValue copy(source);
			benchmark::DoNotOptimize(copy);
		}
	}
	state.SetItemsProcessed(state.iterations() * COPY_BATCH);
}
BENCHMARK(BM_StdVariant_CopyString);

void BM_Variant_CopyVector3(benchmark::State &state) {
	ensure_variant_ready();
	Variant source(Vector3(1, 2, 3));
	for (auto _ : state) {
		for (int i = 0; i < COPY_BATCH; i++) {
			Variant copy(source);
			benchmark::DoNotOptimize(copy);
		}
	}
	state.SetItemsProcessed(state.iterations() * COPY_BATCH);
}
BENCHMARK(BM_Variant_CopyVector3);

void BM_StdVariant_CopyVector3(benchmark::State &state) {
	StdValue source(Vector3(1, 2, 3));
	for (auto _ : state) {
		for (int i = 0; i < COPY_BATCH; i++) {
			StdValue copy(source);
			benchmark::DoNotOptimize(copy);
		}
	}
	state.SetItemsProcessed(state.iterations() * COPY_BATCH);
}
BENCHMARK(BM_StdVariant_CopyVector3);

// A Transform3D value owns a pooled cell; the standard form must allocate
// (a deep copy, as the value semantics require).
void BM_Variant_CopyTransform3D(benchmark::State &state) {
	ensure_variant_ready();
	const Transform3D transform;
	Variant source(transform);
	for (auto _ : state) {
		for (int i = 0; i < COPY_BATCH; i++) {
			Variant copy(source);
			benchmark::DoNotOptimize(copy);
		}
	}
	state.SetItemsProcessed(state.iterations() * COPY_BATCH);
}
BENCHMARK(BM_Variant_CopyTransform3D);

void BM_StdVariant_CopyTransform3D(benchmark::State &state) {
	const Transform3D source;
	for (auto _ : state) {
		for (int i = 0; i < COPY_BATCH; i++) {
			StdValue copy(std::make_shared<Transform3D>(source));
			benchmark::DoNotOptimize(copy);
		}
	}
	state.SetItemsProcessed(state.iterations() * COPY_BATCH);
}
BENCHMARK(BM_StdVariant_CopyTransform3D);

// Containers share their record: one count increment per copy.
void BM_Variant_CopyArray(benchmark::State &state) {
	ensure_variant_ready();
	Array array;
	array.resize(100);
	Variant source(array);
	for (auto _ : state) {
		for (int i = 0; i < COPY_BATCH; i++) {
			Variant copy(source);
			benchmark::DoNotOptimize(copy);
		}
	}
	state.SetItemsProcessed(state.iterations() * COPY_BATCH);
}
BENCHMARK(BM_Variant_CopyArray);

constexpr int ELEMENT_COUNT = 1000000;

void BM_Array_AppendIterate(benchmark::State &state) {
	ensure_variant_ready();
	for (auto _ : state) {
		Array array;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			array.push_back(int64_t(i));
		}
		int64_t sum = 0;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			sum += int64_t(array[i]);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * ELEMENT_COUNT);
}
BENCHMARK(BM_Array_AppendIterate)->Unit(benchmark::kMillisecond);

void BM_StdVectorAny_AppendIterate(benchmark::State &state) {
	for (auto _ : state) {
		std::vector<std::any> array;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			array.push_back(int64_t(i));
		}
		int64_t sum = 0;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			sum += std::any_cast<int64_t>(array[i]);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * ELEMENT_COUNT);
}
BENCHMARK(BM_StdVectorAny_AppendIterate)->Unit(benchmark::kMillisecond);

// Distinct keys in a shuffled order, so neither map gets sequential access
// from an identity hash.
const std::vector<int64_t> &int_keys() {
	static const std::vector<int64_t> keys = [] {
		std::vector<int64_t> out(ELEMENT_COUNT);
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			out[i] = int64_t(i) * 7919;
		}
		std::mt19937 rng(42);
		std::shuffle(out.begin(), out.end(), rng);
		return out;
	}();
	return keys;
}

void BM_Dictionary_IntKeys(benchmark::State &state) {
	ensure_variant_ready();
	const std::vector<int64_t> &keys = int_keys();
	for (auto _ : state) {
		Dictionary dictionary;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			dictionary[keys[i]] = int64_t(i);
		}
		int64_t sum = 0;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			sum += int64_t(dictionary[keys[i]]);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * ELEMENT_COUNT);
}
BENCHMARK(BM_Dictionary_IntKeys)->Unit(benchmark::kMillisecond);

void BM_StdUnorderedMap_IntKeys(benchmark::State &state) {
	const std::vector<int64_t> &keys = int_keys();
	for (auto _ : state) {
		std::unordered_map<int64_t, std::any> map;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			map[keys[i]] = int64_t(i);
		}
		int64_t sum = 0;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			sum += std::any_cast<int64_t>(map[keys[i]]);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * ELEMENT_COUNT);
}
BENCHMARK(BM_StdUnorderedMap_IntKeys)->Unit(benchmark::kMillisecond);

const std::vector<String> &string_keys() {
	static const std::vector<String> keys = [] {
		std::vector<String> out;
		out.reserve(ELEMENT_COUNT);
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			out.push_back("node_" + String::num_int64(int64_t(i) * 7919));
		}
		return out;
	}();
	return keys;
}

const std::vector<std::u32string> &std_string_keys() {
	static const std::vector<std::u32string> keys = [] {
		std::vector<std::u32string> out;
		out.reserve(ELEMENT_COUNT);
		for (const String &key : string_keys()) {
			out.emplace_back(key.get_data(), size_t(key.length()));
		}
		return out;
	}();
	return keys;
}

void BM_Dictionary_StringKeys(benchmark::State &state) {
	ensure_variant_ready();
	const std::vector<String> &keys = string_keys();
	for (auto _ : state) {
		Dictionary dictionary;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			dictionary[keys[i]] = int64_t(i);
		}
		int64_t sum = 0;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			sum += int64_t(dictionary[keys[i]]);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * ELEMENT_COUNT);
}
BENCHMARK(BM_Dictionary_StringKeys)->Unit(benchmark::kMillisecond);

void BM_StdUnorderedMap_StringKeys(benchmark::State &state) {
	const std::vector<std::u32string> &keys = std_string_keys();
	for (auto _ : state) {
		std::unordered_map<std::u32string, std::any> map;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			map[keys[i]] = int64_t(i);
		}
		int64_t sum = 0;
		for (int i = 0; i < ELEMENT_COUNT; i++) {
			sum += std::any_cast<int64_t>(map[keys[i]]);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * ELEMENT_COUNT);
}
BENCHMARK(BM_StdUnorderedMap_StringKeys)->Unit(benchmark::kMillisecond);

// 1000 inner arrays of 100 mixed values: 100k elements under one root.
Array nested_container(int p_seed) {
	Array root;
	for (int i = 0; i < 1000; i++) {
		Array inner;
		for (int j = 0; j < 100; j++) {
			switch (j % 4) {
				case 0:
					inner.push_back(int64_t(i * 100 + j + p_seed));
					break;
				case 1:
					inner.push_back(double(j) * 0.5);
					break;
				case 2:
					inner.push_back(String("item"));
					break;
				default:
					inner.push_back(Vector3(float(i), float(j), 1));
					break;
			}
		}
		root.push_back(inner);
	}
	return root;
}

void BM_Variant_DeepEquality100k(benchmark::State &state) {
	ensure_variant_ready();
	const Variant a = nested_container(0);
	const Variant b = nested_container(0);
	for (auto _ : state) {
		benchmark::DoNotOptimize(a.hash_compare(b));
	}
	state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Variant_DeepEquality100k)->Unit(benchmark::kMillisecond);

// The same shape in standard containers; equality of std::variant compares
// the alternative and then the values.
using StdLeaf = std::variant<int64_t, double, std::u32string, Vector3>;
std::vector<std::vector<StdLeaf>> std_nested_container(int p_seed) {
	std::vector<std::vector<StdLeaf>> root;
	for (int i = 0; i < 1000; i++) {
		std::vector<StdLeaf> inner;
		for (int j = 0; j < 100; j++) {
			switch (j % 4) {
				case 0:
					inner.emplace_back(int64_t(i * 100 + j + p_seed));
					break;
				case 1:
					inner.emplace_back(double(j) * 0.5);
					break;
				case 2:
					inner.emplace_back(std::u32string(U"item"));
					break;
				default:
					inner.emplace_back(Vector3(float(i), float(j), 1));
					break;
			}
		}
		root.push_back(std::move(inner));
	}
	return root;
}

void BM_StdVariant_DeepEquality100k(benchmark::State &state) {
	const auto a = std_nested_container(0);
	const auto b = std_nested_container(0);
	for (auto _ : state) {
		benchmark::DoNotOptimize(a == b);
	}
	state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_StdVariant_DeepEquality100k)->Unit(benchmark::kMillisecond);

void BM_Variant_DeepHash100k(benchmark::State &state) {
	ensure_variant_ready();
	const Variant a = nested_container(0);
	for (auto _ : state) {
		benchmark::DoNotOptimize(a.hash());
	}
	state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Variant_DeepHash100k)->Unit(benchmark::kMillisecond);

} // namespace
