#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <string>

// Calling a built-in method of String by name, through the validated and the
// pointer entries, beside calling the String member and std::u32string::find.

namespace {

void ensure_methods_ready() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::_register_variant_methods();
		return true;
	}();
	(void)ready;
}

const char *const TEXT = "the quick brown fox jumps over the lazy dog";

void BM_VariantCall_FindByName(benchmark::State &state) {
	ensure_methods_ready();
	Variant base = TEXT;
	const Variant what = "lazy";
	const Variant from = 0;
	const Variant *args[] = { &what, &from };
	const StringName method = "find";
	Variant result;
	Callable::CallError error;
	for (auto _ : state) {
		base.callp(method, args, 2, result, error);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VariantCall_FindByName);

// By name with the second argument taken from the defaults.
void BM_VariantCall_FindByNameDefault(benchmark::State &state) {
	ensure_methods_ready();
	Variant base = TEXT;
	const Variant what = "lazy";
	const Variant *args[] = { &what };
	const StringName method = "find";
	Variant result;
	Callable::CallError error;
	for (auto _ : state) {
		base.callp(method, args, 1, result, error);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VariantCall_FindByNameDefault);

void BM_VariantCall_FindValidated(benchmark::State &state) {
	ensure_methods_ready();
	Variant base = TEXT;
	const Variant what = "lazy";
	const Variant from = 0;
	const Variant *args[] = { &what, &from };
	const Variant::ValidatedBuiltinMethod find = Variant::get_validated_builtin_method(Variant::STRING, "find");
	Variant result = int64_t(0);
	for (auto _ : state) {
		find(&base, args, 2, &result);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VariantCall_FindValidated);

void BM_VariantCall_FindPointer(benchmark::State &state) {
	ensure_methods_ready();
	const String base = TEXT;
	const String what = "lazy";
	const int64_t from = 0;
	const void *args[] = { &what, &from };
	const Variant::PtrBuiltinMethod find = Variant::get_ptr_builtin_method(Variant::STRING, "find");
	int64_t result = 0;
	for (auto _ : state) {
		find((void *)&base, args, &result, 2);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VariantCall_FindPointer);

void BM_VariantCall_FindDirect(benchmark::State &state) {
	const String base = TEXT;
	const String what = "lazy";
	int64_t result = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(base);
		result = base.find(what, 0);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VariantCall_FindDirect);

void BM_VariantCall_FindStd(benchmark::State &state) {
	const std::u32string base = U"the quick brown fox jumps over the lazy dog";
	const std::u32string what = U"lazy";
	int64_t result = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(base);
		result = int64_t(base.find(what, 0));
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VariantCall_FindStd);

// A method whose work is trivial, so the cost of the call path shows.
void BM_VariantCall_LengthByName(benchmark::State &state) {
	ensure_methods_ready();
	Variant base = TEXT;
	const StringName method = "length";
	Variant result;
	Callable::CallError error;
	for (auto _ : state) {
		base.callp(method, nullptr, 0, result, error);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VariantCall_LengthByName);

void BM_VariantCall_LengthValidated(benchmark::State &state) {
	ensure_methods_ready();
	Variant base = TEXT;
	const Variant::ValidatedBuiltinMethod length = Variant::get_validated_builtin_method(Variant::STRING, "length");
	Variant result = int64_t(0);
	for (auto _ : state) {
		length(&base, nullptr, 0, &result);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VariantCall_LengthValidated);

void BM_VariantCall_LengthPointer(benchmark::State &state) {
	ensure_methods_ready();
	const String base = TEXT;
	const Variant::PtrBuiltinMethod length = Variant::get_ptr_builtin_method(Variant::STRING, "length");
	int64_t result = 0;
	for (auto _ : state) {
		length((void *)&base, nullptr, &result, 0);
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VariantCall_LengthPointer);

void BM_VariantCall_LengthDirect(benchmark::State &state) {
	const String base = TEXT;
	int64_t result = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(base);
		result = base.length();
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VariantCall_LengthDirect);

void BM_VariantCall_LengthStd(benchmark::State &state) {
	const std::u32string base = U"the quick brown fox jumps over the lazy dog";
	int64_t result = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(base);
		result = int64_t(base.size());
		benchmark::DoNotOptimize(result);
	}
}
BENCHMARK(BM_VariantCall_LengthStd);

} // namespace
