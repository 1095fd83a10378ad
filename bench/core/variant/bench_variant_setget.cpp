// Indexed access, member access and iteration of values, beside the standard
// library doing the same job on native data.

#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int COUNT = 4096;

void ensure_tables() {
	static bool ready = false;
	if (!ready) {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::_register_variant_setters_getters();
		ready = true;
	}
}

// A compiled script's element read: the validated getter fetched once.
void BM_ValidatedIndexedGet_PackedFloat64(benchmark::State &state) {
	ensure_tables();
	PackedFloat64Array array;
	array.resize(COUNT);
	for (int i = 0; i < COUNT; i++) {
		array.set(i, double(i));
	}
	const Variant base = array;
	const Variant::ValidatedIndexedGetter getter = Variant::get_member_validated_indexed_getter(Variant::PACKED_FLOAT64_ARRAY);
	Variant element = 0.0;
	bool oob = false;
	for (auto _ : state) {
		double sum = 0;
		for (int64_t i = 0; i < COUNT; i++) {
			getter(&base, i, &element, &oob);
			sum += element.operator double();
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_ValidatedIndexedGet_PackedFloat64);

void BM_StdVectorIndex(benchmark::State &state) {
	std::vector<double> array(COUNT);
	for (int i = 0; i < COUNT; i++) {
		array[i] = double(i);
	}
	for (auto _ : state) {
		double sum = 0;
		for (size_t i = 0; i < array.size(); i++) {
			sum += array[i];
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_StdVectorIndex);

// Code that holds arbitrary values: the general by-name read of a member.
void BM_GetNamed_ColorH(benchmark::State &state) {
	ensure_tables();
	const Variant color = Color(0.2f, 0.4f, 0.6f, 1.0f);
	const StringName h("h");
	bool valid = false;
	for (auto _ : state) {
		benchmark::DoNotOptimize(color.get_named(h, valid));
	}
}
BENCHMARK(BM_GetNamed_ColorH);

// The generic loop over an Array, against a loop over a std::vector.
void BM_IterateArray(benchmark::State &state) {
	ensure_tables();
	Array array;
	for (int i = 0; i < COUNT; i++) {
		array.push_back(int64_t(i));
	}
	const Variant value = array;
	for (auto _ : state) {
		int64_t sum = 0;
		Variant iter;
		bool valid = false;
		for (bool more = value.iter_init(iter, valid); more; more = value.iter_next(iter, valid)) {
			sum += value.iter_get(iter, valid).operator int64_t();
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_IterateArray);

void BM_IterateStdVector(benchmark::State &state) {
	std::vector<int64_t> array(COUNT);
	for (int i = 0; i < COUNT; i++) {
		array[i] = i;
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (const int64_t v : array) {
			sum += v;
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_IterateStdVector);

} // namespace
