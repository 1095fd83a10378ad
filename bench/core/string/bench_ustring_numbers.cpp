// Number text in both directions, beside the standard library doing the same
// job on the same values: String::num, num_scientific and num_int64 against
// std::to_chars; String::to_float and to_int against std::from_chars. Each
// iteration converts one table of 1024 values, so the rates are per value.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t COUNT = 1024;

// Typical engine numbers: a few significant digits at magnitudes from 1e-4 to
// 1e6, and some full-precision results of arithmetic.
const std::vector<double> &doubles() {
	static const std::vector<double> values = [] {
		std::mt19937_64 rng(2024);
		std::uniform_real_distribution<double> mantissa(1.0, 10.0);
		std::uniform_int_distribution<int> exponent(-4, 6);
		std::vector<double> v;
		for (size_t i = 0; i < COUNT; i++) {
			double x = mantissa(rng) * std::pow(10.0, exponent(rng));
			if (i % 2 == 0) {
				x = std::round(x * 1000.0) / 1000.0; // A short decimal, like a typed-in value.
			}
			v.push_back(i % 3 == 0 ? -x : x);
		}
		return v;
	}();
	return values;
}

const std::vector<int64_t> &integers() {
	static const std::vector<int64_t> values = [] {
		std::mt19937_64 rng(7);
		std::vector<int64_t> v;
		for (size_t i = 0; i < COUNT; i++) {
			// Lengths spread from 1 to 19 digits.
			const int digits = int(i % 19) + 1;
			const int64_t limit = digits == 19 ? INT64_MAX : (int64_t)std::pow(10.0, digits) - 1;
			int64_t x = (int64_t)(rng() % (uint64_t)limit);
			v.push_back(i % 2 ? -x : x);
		}
		return v;
	}();
	return values;
}

// The shortest text of each double, as both kinds of string.
struct Texts {
	std::vector<std::string> std_strings;
	std::vector<String> strings;
};

template <typename T>
Texts make_texts(const std::vector<T> &p_values) {
	Texts t;
	for (T value : p_values) {
		char buf[64];
		const std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), value);
		t.std_strings.emplace_back(buf, res.ptr);
		t.strings.push_back(String(buf, res.ptr - buf));
	}
	return t;
}

const Texts &double_texts() {
	static const Texts t = make_texts(doubles());
	return t;
}

const Texts &integer_texts() {
	static const Texts t = make_texts(integers());
	return t;
}

// ---------------------------------------------------------------------------
// Writing doubles.

void BM_String_num(benchmark::State &p_state) {
	for (auto _ : p_state) {
		for (double v : doubles()) {
			String s = String::num(v);
			benchmark::DoNotOptimize(s);
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations() * COUNT));
}
BENCHMARK(BM_String_num);

// What String::num does inside: fixed-point with the automatic count of decimals.
void BM_std_to_chars_fixed(benchmark::State &p_state) {
	for (auto _ : p_state) {
		for (double v : doubles()) {
			const double a = std::fabs(v);
			const int decimals = a > 10 ? 14 - (int)std::floor(std::log10(a)) : 14;
			char buf[352];
			std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, decimals);
			std::string s(buf, res.ptr);
			benchmark::DoNotOptimize(s);
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations() * COUNT));
}
BENCHMARK(BM_std_to_chars_fixed);

void BM_String_num_scientific(benchmark::State &p_state) {
	for (auto _ : p_state) {
		for (double v : doubles()) {
			String s = String::num_scientific(v);
			benchmark::DoNotOptimize(s);
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations() * COUNT));
}
BENCHMARK(BM_String_num_scientific);

void BM_std_to_chars_shortest(benchmark::State &p_state) {
	for (auto _ : p_state) {
		for (double v : doubles()) {
			char buf[64];
			std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), v);
			std::string s(buf, res.ptr);
			benchmark::DoNotOptimize(s);
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations() * COUNT));
}
BENCHMARK(BM_std_to_chars_shortest);

// ---------------------------------------------------------------------------
// Writing integers.

void BM_String_num_int64(benchmark::State &p_state) {
	for (auto _ : p_state) {
		for (int64_t v : integers()) {
			String s = String::num_int64(v);
			benchmark::DoNotOptimize(s);
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations() * COUNT));
}
BENCHMARK(BM_String_num_int64);

void BM_std_to_chars_int64(benchmark::State &p_state) {
	for (auto _ : p_state) {
		for (int64_t v : integers()) {
			char buf[24];
			std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), v);
			std::string s(buf, res.ptr);
			benchmark::DoNotOptimize(s);
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations() * COUNT));
}
BENCHMARK(BM_std_to_chars_int64);

// ---------------------------------------------------------------------------
// Reading.

void BM_String_to_float(benchmark::State &p_state) {
	const std::vector<String> &texts = double_texts().strings;
	for (auto _ : p_state) {
		for (const String &t : texts) {
			benchmark::DoNotOptimize(t.to_float());
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations() * COUNT));
}
BENCHMARK(BM_String_to_float);

void BM_std_from_chars_double(benchmark::State &p_state) {
	const std::vector<std::string> &texts = double_texts().std_strings;
	for (auto _ : p_state) {
		for (const std::string &t : texts) {
			double v = 0.0;
			std::from_chars(t.data(), t.data() + t.size(), v);
			benchmark::DoNotOptimize(v);
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations() * COUNT));
}
BENCHMARK(BM_std_from_chars_double);

void BM_String_to_int(benchmark::State &p_state) {
	const std::vector<String> &texts = integer_texts().strings;
	for (auto _ : p_state) {
		for (const String &t : texts) {
			benchmark::DoNotOptimize(t.to_int());
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations() * COUNT));
}
BENCHMARK(BM_String_to_int);

void BM_std_from_chars_int64(benchmark::State &p_state) {
	const std::vector<std::string> &texts = integer_texts().std_strings;
	for (auto _ : p_state) {
		for (const std::string &t : texts) {
			int64_t v = 0;
			std::from_chars(t.data(), t.data() + t.size(), v);
			benchmark::DoNotOptimize(v);
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations() * COUNT));
}
BENCHMARK(BM_std_from_chars_int64);

} // namespace
