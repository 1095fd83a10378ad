#include "core/string/string_builder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Joining n short pieces (as shader generation does): one allocation at the
// end against growing a String piece by piece, and against std::string.

void BM_Join_StringChunkBuilder(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	const String piece = "uniform vec4 color;\n";
	for (auto _ : p_state) {
		StringChunkBuilder builder;
		for (int i = 0; i < n; i++) {
			builder.append(piece).append("\t// note\n");
		}
		String result = builder.as_string();
		benchmark::DoNotOptimize(result.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * n * 2);
}
BENCHMARK(BM_Join_StringChunkBuilder)->RangeMultiplier(10)->Range(100, 100000);

void BM_Join_StringAppend(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	const String piece = "uniform vec4 color;\n";
	for (auto _ : p_state) {
		String result;
		for (int i = 0; i < n; i++) {
			result += piece;
			result += "\t// note\n";
		}
		benchmark::DoNotOptimize(result.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * n * 2);
}
BENCHMARK(BM_Join_StringAppend)->RangeMultiplier(10)->Range(100, 100000);

void BM_Join_StdU32String(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	const std::u32string piece = U"uniform vec4 color;\n";
	for (auto _ : p_state) {
		std::u32string result;
		for (int i = 0; i < n; i++) {
			result += piece;
			result += U"\t// note\n";
		}
		benchmark::DoNotOptimize(result.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * n * 2);
}
BENCHMARK(BM_Join_StdU32String)->RangeMultiplier(10)->Range(100, 100000);

} // namespace
